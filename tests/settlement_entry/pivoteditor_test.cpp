/*
 * Opens the settlement entry editors on seeded rows, drives them with typed figures, keys and
 * button clicks, and compares the shown cells and the stored rows with expected text. Rows go in
 * through sql, withEditor runs a callback on the open editor, and queries after it look at what a
 * save left behind. Two kinds of editor are covered: pivots, where a classification such as 040041
 * becomes a pair of columns, and B013, whose columns are fixed. A recorder or form handler must be
 * set up before the call that opens the box or form.
 */
#include "settlementsessiontest.h"

#include "bandedheaderview.h"
#include "tthemlkform.h"
#include "twzmemtablemodel.h"

#include <QHeaderView>

namespace {

class PivotEditorTest : public SettlementSessionTest {
protected:
    // The column is the same whichever row is asked, so row 0 serves; the result is a logical
    // section number, as headerData expects.
    static int fieldIndex(TStatementEditor& ed, const char* field) { return ed.IndexOf(0, field).column(); }
    // The band captions of the shown cells, left to right.
    static std::vector<std::string> bands(TStatementEditor& ed) {
        std::vector<std::string> out;
        BandedHeaderView* h = ed.Header();
        for (int v = 0; v < h->count(); ++v) {
            // Walking the visual positions gives the order on screen, while BandAt and
            // isSectionHidden expect the logical index, hence the mapping.
            const int logical = h->logicalIndex(v);
            const std::string band = h->BandAt(logical, 0).toStdString();
            // Neighbouring columns under one band collapse into one entry: C040041_DV and C040041
            // yield "Khoản 041" once. The comparison is with the last entry kept, so a band split
            // by another one would be listed twice.
            if (!h->isSectionHidden(logical) && !band.empty() && (out.empty() || out.back() != band))
                out.push_back(band);
        }
        return out;
    }
    // Adds a part 1 row for unit TH01 in quarter 1. tien and tienDv are pasted without quotes, so
    // the text NULL stores an empty amount. The classification is cut after three characters,
    // 070071 giving loai 070 and khoan 071, and ma_dt joins the column list only when maDt is
    // passed.
    void storePart1(const char* line, const char* lk, const char* tien, const char* tienDv, const char* maBc,
                    const char* table = "b0qtp1", const char* maDt = nullptr) {
        sql(std::string("INSERT INTO kveth.") + table +
            "(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, loai, khoan, tien, tien_dv" +
            (maDt ? ", ma_dt" : "") + ") VALUES ('DV1', $1, 1, 'TH01', '" + maBc + "', '" + line + "', '" +
            lk + "', '" + std::string(lk).substr(0, 3) + "', '" + std::string(lk).substr(3) + "', " + tien +
            ", " + tienDv + (maDt ? std::string(", '") + maDt + "'" : "") + ")");
    }
};

TEST_F(PivotEditorTest, TypingUpdatesTheFormulaLinesAndTotalsAndTheSaveWritesEveryLine) {
    withEditor("TvB0QT0Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.objectName(), "TvB0QTXForm");
        EXPECT_FALSE(ed.findChild<QPushButton*>("btChuyenLK")->isVisible()) << "B01.1a only";
        EXPECT_EQ(bands(ed), std::vector<std::string>{"Khoản 041"}) << "040041 is ticked from the start";
        EXPECT_EQ(ed.CurrentField(), "C040041_DV");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "ma_hieu"), "01") << "the first line keyed in";
        // Input follows the display format: a point separates thousands, and parentheses make a
        // figure negative.
        type(ed, "1.000");
        EXPECT_EQ(ed.CurrentField(), "C040041");
        type(ed, "900");
        EXPECT_EQ(ed.CurrentField(), "C040041_DV") << "Enter at the end of a line goes to the next one";
        type(ed, "500");
        type(ed, "(100)");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "C040041_DV"), "1.500");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "C040041"), "800");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "tong"), "800");
        EXPECT_EQ(shown(ed, "ma_ct", "10", "tong_dv"), "1.500");
        EXPECT_EQ(shown(ed, "ma_ct", "02", "C040041"), "(100)");
        EXPECT_EQ(shown(ed, "ma_ct", "09", "C040041"), "") << "zero and empty show empty";
        shoot(ed, "b011_part1.png");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].text, "Đã thực hiện xong");
    });
    EXPECT_EQ(count("kveth.b0qtp1 WHERE loai_khoan = '040041' AND ma_bc = 'B011QT' AND qui = 1"), 6)
        << "every line of the ticked classification, empty ones included";
    EXPECT_EQ(scalar("SELECT tien || '/' || tien_dv FROM kveth.b0qtp1 WHERE ma_ct = '03'"), "800.00/1500.00");
    EXPECT_EQ(scalar("SELECT coalesce(tien::text, 'null') FROM kveth.b0qtp1 WHERE ma_ct = '09'"), "null");
}

TEST_F(PivotEditorTest, StoredClassificationsGetBandsAndThePickerAddsMoreAtTheRight) {
    storePart1("01", "070071", "5", "6", "B011QT");
    storePart1("99", "040042", "1", "1", "B011QT"); // a line the template no longer has
    withEditor("TvB0QT0Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(bands(ed), (std::vector<std::string>{"Khoản 041", "Khoản 042", "Khoản 071"}));
        EXPECT_EQ(shown(ed, "ma_ct", "01", "C070071"), "5");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "tong_dv"), "6");

        // Cancelled: 070071's tick is cleared all the same, and no band is taken away.
        whenFormShows<TTHEMLKForm>([](TTHEMLKForm& picker) {
            EXPECT_EQ(picker.windowTitle(), "Thêm loại khoản");
            TWzKbmMemTable* list = picker.ds1->DataSet();
            ASSERT_TRUE(list->Locate("ma_hieu", {Value("070071")}));
            // The picker opens with 070071 already ticked, because its stored row brought it into
            // the pivot.
            EXPECT_EQ(list->FieldValue("chk").toText(), "1");
            list->Edit();
            list->SetFieldValue("chk", Value(0));
            list->Post();
            picker.btHuyBo->click();
        });
        // This call opens the picker, so the handler above has to be registered first; its click
        // on btHuyBo is what closes the form.
        ed.AddClassifications();
        EXPECT_EQ(bands(ed).size(), 3u);
        EXPECT_FALSE(ed.GetPivot()->Ticked(ed.GetPivot()->ColumnOf("070071")));
        MsgBoxRecorder quiet;
        ed.Save();
    });
    EXPECT_EQ(count("kveth.b0qtp1 WHERE loai_khoan = '070071'"), 1)
        << "an unticked classification stays as stored";
    EXPECT_EQ(count("kveth.b0qtp1 WHERE loai_khoan = '040042'"), 7);
}

TEST_F(PivotEditorTest, LeavingWithTypedFiguresAsksAndCancelStays) {
    withEditor("TvB0QT0Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "12");
        {
            // The inner block ends this recorder before the next one is made, so Cancel answers
            // the Escape key and No answers the button.
            MsgBoxRecorder cancel(MsgResult::Cancel);
            pressKey(ed, Qt::Key_Escape);
            EXPECT_EQ(messageTexts(cancel), std::vector<QString>{"Có ghi lại không?"});
            EXPECT_TRUE(ed.isVisible());
        }
        MsgBoxRecorder no(MsgResult::No);
        ed.btHuyBo->click();
        EXPECT_FALSE(ed.isVisible());
    });
    EXPECT_EQ(count("kveth.b0qtp1"), 0);
}

TEST_F(PivotEditorTest, UnitFiguresBecomeApprovedOnesEverywhere) {
    storePart1("01", "040041", "NULL", "10", "B011QT");
    storePart1("02", "040042", "NULL", "5", "B011QT");
    withEditor("TvB0QT0Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        ed.findChild<QPushButton*>("btChuyenPD")->click();
        EXPECT_EQ(shown(ed, "ma_ct", "01", "C040041"), "10");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "tong"), "15");
    });
}

TEST_F(PivotEditorTest, B011aCarriesTheYearAfterSavingAndStopsWhenTheSaveFails) {
    sql("INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, loai, khoan, tien, "
        "tien_dv) "
        "VALUES ('DV1', $1, 1, 'TH01', 'B011AQT', '09', '040041', '040', '041', 10, 12), "
        "('DV1', $1, 2, 'TH01', 'B011AQT', '09', '040041', '040', '041', 20, 22)");
    withEditor("TvB0QT0Form", "B011AQT", 2, "TH01", [&](TSettlementEditor& ed) {
        auto* carry = ed.findChild<QPushButton*>("btChuyenLK");
        ASSERT_TRUE(carry->isVisible());
        MsgBoxRecorder messages;
        // The click saves before it carries, and the recorded box reports that save.
        carry->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "C040041"), "30");
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "C040041_DV"), "34");
    });
    // The save that came before the carry has already written the 09LK row, so the query finds it
    // with its amount still null.
    EXPECT_EQ(
        scalar("SELECT coalesce(tien::text, 'null') FROM kveth.b0qtp1 WHERE qui = 2 AND ma_ct = '09LK'"),
        "null")
        << "what was carried is not saved until the user saves";

    // Set up after the first editor has finished, because the save in that one had to succeed.
    refuseWrites("b0qtp1");
    withEditor("TvB0QT0Form", "B011AQT", 1, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "7");
        MsgBoxRecorder messages;
        ed.findChild<QPushButton*>("btChuyenLK")->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_NE(messages.requests[0].text.indexOf("Kỳ báo cáo đã khóa sổ"), -1);
        EXPECT_EQ(shown(ed, "ma_ct", "09LK", "C040041"), "") << "nothing carried after a failed save";
    });
}

TEST_F(PivotEditorTest, OtherSourcesLoadEmptyAmountsAsZeroAndSaveThemSo) {
    storePart1("09", "040041", "NULL", "3", "B018QT", "b018qtp1", "N01");
    withEditor(
        "TVB018P10Form", "B018QT", 1, "TH01",
        [&](TSettlementEditor& ed) {
            EXPECT_EQ(ed.Header()->model()->headerData(fieldIndex(ed, "tong_dv"), Qt::Horizontal).toString(),
                      "Tổng số đươn vị báo cáo");
            // Null and zero both draw as an empty cell, so the grid cannot tell them apart; the
            // 0.00 read back after the save can.
            EXPECT_EQ(shown(ed, "ma_ct", "09", "C040041"), "");
            MsgBoxRecorder quiet;
            ed.Save();
        },
        "N01");
    EXPECT_EQ(scalar("SELECT tien || '/' || ma_dt FROM kveth.b018qtp1 WHERE ma_ct = '09'"), "0.00/N01");
}

TEST_F(PivotEditorTest, B013KeepsTbOutOfTheTotalsAndEmptiesKLinesWithoutAFormula) {
    sql("SELECT kveth.pinsertb013qtp1('DV1', $1::int, 1, 'TH01')");
    // tong_so is 1 + 2 = 3; with ntb counted it would be 8.
    sql("UPDATE kveth.b013qtp1 SET nannd = 1, ncsnd = 2, ntb = 5, nannd_dv = 1 WHERE ma_ct = '02'");
    sql("UPDATE kveth.b013qtp1 SET nannd = 7, ncsnd = 7 WHERE ma_ct = '05'");
    withEditor("TVB013P10Form", "B013QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(shown(ed, "ma_ct", "02", "tong_so"), "3") << "TB stays out, from the start";
        EXPECT_EQ(ed.FrozenView()->objectName(), "FrozenBand");
        EXPECT_EQ(ed.CurrentField(), "nannd_dv");
        EXPECT_EQ(shown(ed, "ma_ct", "05", "nannd"), "7") << "no pass on opening";
        type(ed, "4");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "nannd_dv"), "4");
        EXPECT_EQ(shown(ed, "ma_ct", "09", "tong_so_dv"), "4");
        EXPECT_EQ(shown(ed, "ma_ct", "05", "nannd"), "") << "a K line without a formula is emptied";
        EXPECT_EQ(shown(ed, "ma_ct", "02", "tong_so_dv"), "4");
        shoot(ed, "b013.png");

        ed.findChild<QPushButton*>("btChuyenPD")->click();
        // Approved figures without a unit counterpart are replaced too: ncsnd loses its 2, which
        // is why tong_so is 4 and not 6.
        EXPECT_EQ(shown(ed, "ma_ct", "02", "nannd"), "4");
        EXPECT_EQ(shown(ed, "ma_ct", "02", "tong_so"), "4");
        EXPECT_EQ(ed.findChildren<QPushButton*>().size(), 3u)
            << "the two buttons without an action are left out";
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
    });
    // ntb was stored as 5 and ends at 0.00, since no TB figure was entered for the unit.
    EXPECT_EQ(scalar("SELECT nannd || '/' || ntb FROM kveth.b013qtp1 WHERE ma_ct = '02'"), "4.00/0.00");

    // The refusal is set for updates: the lines of quarter 1 already exist, so saving the typed 9
    // changes a row instead of adding one.
    refuseWrites("b013qtp1", "UPDATE");
    withEditor("TVB013P10Form", "B013QT", 1, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "9");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_NE(messages.requests[0].text.indexOf("Kỳ báo cáo đã khóa sổ"), -1) << "a failed save is shown";
        EXPECT_EQ(shown(ed, "ma_ct", "02", "nannd_dv"), "9") << "and the change is kept";
    });
}

} // namespace
