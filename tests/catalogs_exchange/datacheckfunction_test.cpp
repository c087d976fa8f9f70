#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
