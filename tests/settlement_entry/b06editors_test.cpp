#include "settlementsessiontest.h"

#include "footerbar.h"
#include "groupedlinesmodel.h"
#include "statementcelldelegate.h"

#include <QTreeView>

namespace {

// The B06 templates replaced by small ones: part I with a formula naming a code in other letter case, a K
// line without formula and cumulative lines; part II with a total, two detail lines ('C'), another line and a
// line without a code.
class B06EditorsTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        sql("DELETE FROM kveth.dmmaubc_d WHERE ma_bc IN ('B06H1', 'B06H2')");
        sql("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, ma_nam, "
            "ma_ps, "
            "ma_truoc) VALUES "
            "('B06H1', '01', 'I', 'Tổng kinh phí (01=02+03)', '01', 'K', '+02;+A3;', NULL, NULL, NULL), "
            "('B06H1', '02', '1', 'Kinh phí năm trước chuyển sang', '02', 'C', NULL, NULL, NULL, NULL), "
            "('B06H1', '03', '2', 'Kinh phí nhận trong năm', 'a3', 'C', NULL, NULL, NULL, NULL), "
            "('B06H1', '05', NULL, 'Dòng tiêu đề', '05', 'K', NULL, NULL, NULL, NULL), "
            "('B06H1', '08', '3', 'Lũy kế đến hết kỳ trước', '08', 'C', NULL, NULL, NULL, NULL), "
            "('B06H1', '09', '4', 'Kinh phí đã sử dụng trong kỳ', '09', 'C', NULL, NULL, NULL, NULL), "
            "('B06H1', '09LK', '5', 'Lũy kế từ đầu năm', '09LK', 'C', NULL, '09', '09', '08'), "
            "('B06H2', '01', NULL, 'Tổng số (01=02+03)', '01', 'K', '+02;+03;', NULL, NULL, NULL), "
            "('B06H2', '02', '1', 'Chế độ ốm đau', '02', 'C', NULL, NULL, NULL, NULL), "
            "('B06H2', '03', '2', 'Chế độ thai sản', '03', 'C', NULL, NULL, NULL, NULL), "
            "('B06H2', '04', '3', 'Chi khác', '04', NULL, NULL, NULL, NULL, NULL), "
            "('B06H2', '05', '4', 'Dòng chưa có mã', '', NULL, NULL, NULL, NULL, NULL)");
    }
    // The report's lines of a unit and quarter made, then `set` applied to them.
    void lines(const char* maBc, int quarter, const char* unit, const std::string& set = {}) {
        // This has to run before the UPDATE, which can only change rows that already exist.
        sql(std::string("SELECT kveth.pinsertb06bh('DV1', $1::int, ") + std::to_string(quarter) + ", '" +
            unit + "', '" + maBc + "')");
        // The text in set has to end in a WHERE clause, because the quarter, unit and report are
        // appended to it with AND. A condition with OR would need its own parentheses, since AND
        // binds tighter.
        if (!set.empty())
            sql("UPDATE kveth.b06bh SET " + set + " AND qui = " + std::to_string(quarter) + " AND ma_dv = '" +
                unit + "' AND ma_bc = '" + maBc + "'");
    }
    static std::string footer(TStatementEditor& ed, const char* field) {
        return ed.Footer()->Text(ed.IndexOf(0, field).column()).toStdString();
    }
    // A failed ASSERT leaves only this helper, not the calling test, but it does so before the
    // null button is used. It also requires the return type to be void.
    static void click(TStatementEditor& ed, const char* button) {
        auto* b = ed.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
};

TEST_F(B06EditorsTest, PartOneComputesItsLinesCopiesTheUnitsFiguresAndCarriesTheYearAfterSaving) {
    lines("B06H1", 1, "TH01", "so_ps = 10, so_ps_dv = 11 WHERE ma_ct = '09'");
    // These amounts sit on the K line without a formula, so the editor has to drop them on opening
    // instead of showing 7.
    lines("B06H1", 2, "TH01", "so_ps = 7, so_ps_dv = 7 WHERE ma_ct = '05'");
    withEditor("TvB06BH0Form", "B06H1", 2, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(shown(ed, "ma_ct", "05", "so_ps"), "") << "a K line without a formula is 0";
        const int code = rowOf(ed, "ma_ct", "02");
        EXPECT_FALSE(ed.Delegate()->CanEdit(ed.IndexOf(code, "ma_hieu"))) << "formulas name the codes";
        EXPECT_FALSE(ed.Delegate()->CanEdit(ed.IndexOf(code, "ten_hieu")));
        EXPECT_EQ(ed.CurrentTableRow(), code);
        EXPECT_EQ(ed.CurrentField(), "so_ps_dv");
        for (const char* amount : {"100", "90", "50", "40"})
            type(ed, amount);
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "ma_ct", "08"));
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps_dv"), "150") << "+A3 names a3";
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps"), "130");
        ed.GoToRow(rowOf(ed, "ma_ct", "09"));
        type(ed, "20");
        click(ed, "btChuyenPD");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps"), "150");
        EXPECT_EQ(shown(ed, "ma_ct", "09", "so_ps"), "20");

        MsgBoxRecorder messages;
        click(ed, "btChuyenLK");
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].text, "Đã thực hiện xong") << "saved first";
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "so_ps"), "30") << "quarters 1 and 2 of line 09";
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "so_ps_dv"), "31");
        EXPECT_EQ(shown(ed, "ma_ct", "08", "so_ps"), "10") << "line 09 of the quarter before";
    });
    EXPECT_EQ(scalar("SELECT so_ps || '/' || so_ps_dv FROM kveth.b06bh WHERE qui = 2 AND ma_ct = '01'"),
              "150.00/150.00");
    EXPECT_EQ(scalar("SELECT so_ps FROM kveth.b06bh WHERE qui = 2 AND ma_ct = '09LK'"), "0.00")
        << "what was carried is not saved";

    // The rows exist since the first save, so this one updates them and refusing UPDATE is enough
    // to make it fail.
    refuseWrites("b06bh", "UPDATE");
    withEditor("TvB06BH0Form", "B06H1", 2, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "1");
        MsgBoxRecorder messages;
        click(ed, "btChuyenLK");
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_NE(messages.requests[0].text.indexOf("Kỳ báo cáo đã khóa sổ"), -1)
            << "the failed save is told";
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "so_ps"), "") << "and nothing is carried";
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_ps_dv"), "1") << "the change is kept";
    });
    withEditor("TvB06BH0Form", "B061BH", 2, "TH01", [&](TSettlementEditor& ed) {
        // isVisible is also false for a button whose form is not shown; the check of cxButton3
        // rules that out.
        EXPECT_FALSE(ed.findChild<QPushButton*>("btChuyenLK")->isVisible()) << "B06H1 only";
        EXPECT_TRUE(ed.findChild<QPushButton*>("cxButton3")->isVisible());
    });
}

TEST_F(B06EditorsTest, PartTwoAddsEarlierQuartersToThePeriodAndLeavesDetailLinesOutOfTheFooter) {
    lines("B06H2", 1, "TH01", "so_ps = 10, sn_ps = 1 WHERE ma_ct = '02'");
    lines("B06H2", 2, "TH01", "so_ps = 20, sn_ps = 2 WHERE ma_ct = '02'");
    // The year's own row is a decoy: taking quarter 0 for an earlier quarter would add 100 to the
    // cumulative figures.
    lines("B06H2", 0, "TH01", "so_ps = 100, sn_ps = 100 WHERE ma_ct = '02'");
    withEditor("TvB06BH20Form", "B06H2", 3, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.CurrentField(), "sn_ps");
        type(ed, "3");
        type(ed, "5");
        ed.GoToRow(rowOf(ed, "ma_ct", "04"));
        type(ed, "0");
        type(ed, "7");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps"), "5");
        EXPECT_EQ(footer(ed, "so_ps"), "12") << "the total line and line 04, not the detail line 02";
        {
            // Even with Yes as the answer, outside quarter 0 the button shows this one notice and
            // changes nothing.
            MsgBoxRecorder messages(MsgResult::Yes);
            ed.cxButton1->click();
            EXPECT_EQ(messageTexts(messages),
                      std::vector<QString>{"Chỉ thực hiện chức năng này khi quí là 0 (số liệu cả năm)"});
            EXPECT_EQ(shown(ed, "ma_ct", "02", "so_lk"), "");
        }
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.cxButton2->click();
        EXPECT_EQ(messageTexts(yes), std::vector<QString>{"Có chắc chắn chuyển số lũy kế không?"});
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_lk"), "35") << "quarters 1 and 2, not the year's own";
        EXPECT_EQ(shown(ed, "ma_ct", "02", "sn_lk"), "6");
        EXPECT_EQ(shown(ed, "ma_ct", "04", "so_lk"), "7");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_lk"), "35") << "the total follows what was carried";
        shoot(ed, "b06h2.png");
    });
    withEditor("TvB06BH20Form", "B06H2", 1, "TH01", [&](TSettlementEditor& ed) {
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.cxButton2->click();
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_lk"), "10") << "nothing earlier: the period itself";
        EXPECT_EQ(shown(ed, "ma_ct", "04", "so_lk"), "") << "every line";
    });
}

// A total line of part II sums the days (or persons) of its lines as it sums their amounts, on opening and
// after every change, and saves them.
TEST_F(B06EditorsTest, PartTwoTotalLinesSumTheDaysAsTheAmounts) {
    lines("B06H2", 1, "TH01", "sn_ps = 2, so_ps = 20, sn_lk = 3, so_lk = 30 WHERE ma_ct = '02'");
    sql("UPDATE kveth.b06bh SET sn_ps = 1, so_ps = 10, sn_lk = 4, so_lk = 40 WHERE qui = 1 AND ma_ct = '03'");
    const std::vector<std::pair<const char*, const char*>> opened = {
        {"sn_ps", "3"}, {"so_ps", "30"}, {"sn_lk", "7"}, {"so_lk", "70"}};
    const std::vector<std::pair<const char*, const char*>> typed = {
        {"sn_ps", "6"}, {"so_ps", "60"}, {"sn_lk", "9"}, {"so_lk", "90"}};
    withEditor("TvB06BH20Form", "B06H2", 1, "TH01", [&](TSettlementEditor& ed) {
        for (const auto& [field, total] : opened)
            EXPECT_EQ(shown(ed, "ma_ct", "01", field), total) << field;
        // Line 02 as 5, 50, 5, 50.
        ASSERT_EQ(ed.CurrentTableRow(), rowOf(ed, "ma_ct", "02"));
        for (const char* amount : {"5", "50", "5", "50"})
            type(ed, amount);
        for (const auto& [field, total] : typed)
            EXPECT_EQ(shown(ed, "ma_ct", "01", field), total) << field;
        shoot(ed, "b06h2_days.png");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
    });
    EXPECT_EQ(scalar("SELECT concat_ws('/', sn_ps, so_ps, sn_lk, so_lk) FROM kveth.b06bh WHERE qui = 1 AND "
                     "ma_ct = '01'"),
              "6.00/60.00/9.00/90.00");
}

TEST_F(B06EditorsTest, TheYearTakesTheFourthQuartersCumulativeFiguresOnlyInQuarterZero) {
    // The fourth quarter without its total line, with a line without a code, which would match the first
    // line.
    lines("B06H2", 4, "TH01", "so_lk = 400, sn_lk = 40 WHERE ma_ct = '02'");
    sql("UPDATE kveth.b06bh SET so_lk = 999, sn_lk = 99 WHERE qui = 4 AND ma_ct = '05'");
    sql("DELETE FROM kveth.b06bh WHERE qui = 4 AND ma_ct = '01'");
    lines("B06H2", 0, "TH01", "so_ps = 3, sn_ps = 1 WHERE ma_ct IN ('02', '03')");
    withEditor("TvB06BH20Form", "B06H2", 0, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps"), "6");
        MsgBoxRecorder no(MsgResult::No);
        ed.cxButton1->click();
        EXPECT_EQ(messageTexts(no),
                  std::vector<QString>{"Có chắc chắn chuyển số liệu quí thành cả năm không?"});
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_ps"), "3");
        // This recorder is created while the one answering No still exists, and the later one
        // answers the second click.
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.cxButton1->click();
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_ps"), "400");
        EXPECT_EQ(shown(ed, "ma_ct", "02", "sn_ps"), "40");
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_lk"), "400");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "so_ps"), "") << "line 03 of the fourth quarter holds nothing";
        EXPECT_EQ(shown(ed, "ma_ct", "05", "so_ps"), "") << "the empty code matched no line";
        EXPECT_EQ(shown(ed, "ma_ct", "01", "so_ps"), "400") << "the total follows what was carried";
    });
    // TH02 has no stored quarters, so the button falls back to copying the typed 2 days and amount
    // of 8 into the cumulative columns.
    withEditor("TvB06BH20Form", "B06H2", 0, "TH02", [&](TSettlementEditor& ed) {
        ed.GoToRow(rowOf(ed, "ma_ct", "02"));
        type(ed, "2");
        type(ed, "8");
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.cxButton1->click();
        EXPECT_EQ(shown(ed, "ma_ct", "02", "so_lk"), "8") << "no fourth quarter: the period is the year";
        EXPECT_EQ(shown(ed, "ma_ct", "02", "sn_lk"), "2");
    });
}

TEST_F(B06EditorsTest, PartTwoOfB061GroupsByItemAndSumsTheItems) {
    // This makes the lines beforehand with 7100 as an additional item, beside the ticked 6000 and
    // 6050.
    sql("SELECT kveth.pinsertb061bh2('DV1', $1::int, 0, 'TH01', 'B061BH2', '7100')");
    withEditor("TVB061BH20Form", "B061BH2", 0, "TH01", [&](TSettlementEditor& ed) {
        // withEditor is given the launcher's name, which has a 0 before Form; the editor it opens
        // is named without it.
        EXPECT_EQ(ed.objectName(), "TVB061BH2Form");
        auto* tree = qobject_cast<QTreeView*>(ed.GrdBaseDmView());
        GroupedLinesModel* groups = ed.Groups();
        ASSERT_EQ(groups->GroupCount(), 3);
        EXPECT_EQ(groups->GroupLabel(2), "Mục: 7100 - Chi nộp") << "the item named from the catalogue";
        EXPECT_FALSE(tree->isExpanded(groups->index(2, 0))) << "7100 is on the list";
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6001"))
            << "the item's own line takes no focus";
        type(ed, "100");
        type(ed, "200");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6051"));
        type(ed, "(30)");
        EXPECT_EQ(groups->GroupSum(0, "so_ps").toDisplay({0, true, true}), "300");
        EXPECT_EQ(groups->GroupSum(1, "so_ps").toDisplay({0, true, true}), "(30)");
        EXPECT_EQ(ed.Footer()->Text(ed.IndexOf(0, "so_ps").column()), "270");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
    });
    EXPECT_EQ(scalar("SELECT sum(so_ps) FROM kveth.b061bh2 WHERE qui = 0"), "270.00");
    // Three item lines and four sub-item lines, two of these under 6000.
    EXPECT_EQ(count("kveth.b061bh2"), 7) << "6000, 6050 (ticked) and 7100, each with its sub-items";
}

} // namespace
