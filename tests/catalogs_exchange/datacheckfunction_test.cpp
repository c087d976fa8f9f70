#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// DV1 of T1 in 2025: a B02 whose line 10 is off its formula by 1, and two rules, one of them failing.
TEST(DataCheckFunctionTest, FormulaLinesAndRulesThatFailAreListed) {
    TestDatabase db;
    PgConnection admin(db.superuserConninfo());
    admin.exec(
        "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('T1', 2025, 'DV1'), ('T1', 2025, 'DV2')");
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, congthuc, so_dau, so_cuoi) "
        "VALUES ('T1', 2025, 0, 'DV1', 'B02TC', '100', '01', NULL, 2, 5), "
        "('T1', 2025, 0, 'DV1', 'B02TC', '110', '02', NULL, 1, 3), "
        "('T1', 2025, 0, 'DV1', 'B02TC', '120', '10', '+01;-02;', 1, 3), "
        "('T1', 2025, 1, 'DV1', 'B02TC', '120', '10', '+01;-02;', 7, 7), "
        "('T1', 2025, 0, 'DV1', 'B03TC', '200', '20', NULL, NULL, 4), "
        "('T1', 2025, 0, 'DV1', 'B04TC', '3001', 'X', NULL, NULL, 5), "
        "('T2', 2025, 0, 'DV1', 'B02TC', '120', '10', '+01;', 0, 9)");
    admin.exec(
        "INSERT INTO kveth.dmkiemtra(mo_ta, ma_bc_trai, ma_ct_trai, toan_tu, ma_bc_phai, ma_ct_phai) VALUES "
        "('Tiền B02 khớp B03', 'B02TC', '01', '=', 'B03ATC', '20'), "
        "('Thuyết minh khớp B02', 'B04TC', '3001', '=', 'B02TC', '01')");
    PgConnection app(db.appConninfo());
    auto rows = app.exec("SELECT ma_dv, mo_ta, ve_trai, ve_phai, ma_dv2, ma_bc_trai, ma_ct_trai, ma_bc_phai, "
                         "coalesce(ma_ct_phai, '-') FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'T1', NULL) "
                         "ORDER BY ma_dv, ma_bc_trai, ma_ct_trai");
    ASSERT_EQ(rows.rows(), 2);
    auto row = [&](int r) {
        std::string text;
        for (int c = 0; c < rows.columns(); ++c)
            text += (c ? "|" : "") + rows.value(r, c);
        return text;
    };
    EXPECT_EQ(
        row(1),
        "DV1|Báo cáo B02TC, dòng 10: số cuối năm khác số tính theo công thức|3.00|2.00|T1|B02TC|10|B02TC|-");
    EXPECT_EQ(row(0), "DV1|Tiền B02 khớp B03|5.00|4.00|T1|B02TC|01|B03ATC|20");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'T1', 'DV2')"), "0");
}

// A group's rules are summed per unit and side over all the units at once: the cases where that could answer
// otherwise than unit by unit. DV1 has line 02 twice, once without an amount; DV2 lacks line 02; DV3 stored
// nothing; DV9 is not in the catalogue; a quarter does not count.
TEST(DataCheckFunctionTest, GroupRulesAnswerPerUnitAndSide) {
    TestDatabase db;
    PgConnection admin(db.superuserConninfo());
    admin.exec(
        "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('T1', 2025, 'DV1'), ('T1', 2025, 'DV2'), "
        "('T1', 2025, 'DV3')");
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_dau, so_cuoi) VALUES "
        "('T1', 2025, 0, 'DV1', 'B01TC', '100', '01', 10, 30), "
        "('T1', 2025, 0, 'DV1', 'B01TC', '110', '02', 1, NULL), "
        "('T1', 2025, 0, 'DV1', 'B01TC', '111', '02', 2, 5), "
        "('T1', 2025, 0, 'DV2', 'B01TC', '100', '01', NULL, 7), "
        "('T1', 2025, 0, 'DV1', 'B03TC', '200', '20', 0, 30), "
        "('T1', 2025, 0, 'DV9', 'B01TC', '100', '01', 0, 1), "
        "('T1', 2025, 1, 'DV1', 'B01TC', '100', '01', 0, 1000)");
    struct Case {
        const char* rule; // kieu, ma_bc_trai, ma_ct_trai, cot_trai, toan_tu, ma_bc_phai, ma_ct_phai, cot_phai
        std::vector<std::string> failed; // "unit left right"
    };
    const std::vector<Case> cases = {
        // a missing side counts 0
        {"'D', 'B01TC', '01', 'so_cuoi', '=', 'B01TC', '02', 'so_cuoi'", {"DV1 30 5", "DV2 7 0"}},
        // the whole statement: DV1 30 < 35 holds, DV2 7 < 7 does not
        {"'T', 'B01TC', '01', 'so_cuoi', '<', 'B01TC', NULL, 'so_cuoi'", {"DV2 7 7"}},
        // another statement, kept as B03TC; a side without an amount counts 0
        {"'D', 'B01TC', '01', 'so_dau', '=', 'B03ATC', '20', 'so_cuoi'", {"DV1 10 30"}},
        // a unit with neither side is not checked
        {"'D', 'B01TC', '02', 'so_dau', '<', 'B01TC', '99', 'so_cuoi'", {"DV1 3 0"}},
        {"'D', 'B05TC', '01', 'so_cuoi', '<>', 'B05TC', '02', 'so_cuoi'", {}},
    };
    for (const auto& c : cases) {
        admin.exec("DELETE FROM kveth.dmkiemtra");
        admin.exec(
            std::string("INSERT INTO kveth.dmkiemtra(nhom, mo_ta, kieu, ma_bc_trai, ma_ct_trai, cot_trai, "
                        "toan_tu, ma_bc_phai, ma_ct_phai, cot_phai) VALUES ('KTX', 'Quy tắc', ") +
            c.rule + ")");
        auto r = admin.exec("SELECT ma_dv || ' ' || trim_scale(ve_trai) || ' ' || trim_scale(ve_phai) FROM "
                            "kveth.pkt_quytac(2025, 'T1', NULL, 'KTX') ORDER BY 1");
        std::vector<std::string> failed;
        for (int i = 0; i < r.rows(); ++i)
            failed.push_back(r.value(i, 0));
        EXPECT_EQ(failed, c.failed) << c.rule;
    }
}

} // namespace
