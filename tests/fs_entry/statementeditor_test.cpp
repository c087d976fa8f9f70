#include "bctcprofiles.h"
#include "commandregistry.h"
#include "footerbar.h"
#include "formtesting.h"
#include "groupedlinesmodel.h"
#include "msgboxrecorder.h"
#include "registeredprofiles.h"
#include "statementcommands.h"
#include "statementopener.h"
#include "statementsessiontest.h"
#include "tstatementeditor.h"
#include "tstatementlauncher.h"
#include "tthdmdf.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Unit DV1 with two schools TH01 and TH02 of this year, a small chart of accounts, the program's data
// module logged on to a server on the test database.
class StatementEditorTest : public StatementSessionTest {
protected:
    void SetUp() override {
        sql("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('DV1', $1, 'TH01', 'Trường Tiểu học Hòa Bình'), ('DV1', $1, 'TH02', 'Trường THCS Lê Lợi')");
        sql("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, ten_hieu, loai_tk, trong_bang) VALUES "
            "('DV1', $1, '111', 'Tiền mặt', 'C', 1), ('DV1', $1, '112', 'Tiền gửi', 'C', 1), "
            "('DV1', $1, '211', 'TSCĐ hữu hình', 'C', 1), ('DV1', $1, '008', 'Dự toán chi', 'C', 2), "
            "('DV1', $1, 'N01', 'Tài khoản ngoài', 'C', 1), ('DV1', $1, '21', 'Tổng hợp', 'T', 1)");
        logOn();
    }

    // Runs `steps` on the editor that the launcher's "&Chấp nhận" opens for a unit and quarter.
    void openFromLauncher(const char* reportCode, const char* unit, int quarter,
                          std::function<void(TStatementEditor&)> steps) {
        TStatementLauncher launcher(*ProfileOfCode(reportCode));
        showActive(launcher);
        launcher.spnQui->setValue(quarter);
        launcher.txtMA_DV2->setText(unit);
        bool ran = false;
        auto* poll = whenModalShows([&](QWidget& modal) {
            auto* editor = qobject_cast<TStatementEditor*>(&modal);
            ASSERT_NE(editor, nullptr);
            showActive(*editor);
            steps(*editor);
            ran = true;
            if (editor->isVisible())
                static_cast<QDialog*>(editor)->done(QDialog::Rejected);
        });
        launcher.btChapNhan->click();
        if (!ran)
            delete poll;
        EXPECT_TRUE(ran);
    }

    static std::string fieldAt(TStatementEditor& editor, int row, const char* field) {
        auto* model = editor.GrdBaseDmView()->model();
        QModelIndex i = editor.IndexOf(row, field);
        return model->data(i, Qt::DisplayRole).toString().toStdString();
    }
    static std::string currentCode(TStatementEditor& editor) {
        return fieldAt(editor, editor.CurrentTableRow(), "ma_hieu");
    }
    static int rowOfCode(TStatementEditor& editor, const char* code) {
        auto* model = editor.GrdBaseDmView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (fieldAt(editor, r, "ma_hieu") == code)
                return r;
        return -1;
    }
    static void type(TStatementEditor& editor, const char* text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
        // Key by key to whatever has the focus: the first key may open the cell's editor.
        for (const char* c = text; *c; ++c) {
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
            QCoreApplication::processEvents();
        }
        pressKey(editor, Qt::Key_Return);
    }
};

TEST_F(StatementEditorTest, B01ByKeystrokesSkipsTotalsComputesAndSaves) {
    openFromLauncher("B01TC", "TH01", 0, [&](TStatementEditor& ed) {
        // The first keyed line is "01"; Enter goes from the end of year to the beginning of year, then on.
        EXPECT_EQ(currentCode(ed), "01");
        EXPECT_EQ(ed.CurrentField(), "so_cuoi");
        type(ed, "1.000");
        EXPECT_EQ(ed.CurrentField(), "so_dau");
        type(ed, "400");
        EXPECT_EQ(currentCode(ed), "05");
        type(ed, "20");
        type(ed, "");
        EXPECT_EQ(currentCode(ed), "11") << "the total line 10 takes no focus";
        type(ed, "(30)");
        pressKey(ed, Qt::Key_Up);
        EXPECT_EQ(currentCode(ed), "05");
        ed.cxButton3->click();
        const int total = rowOfCode(ed, "50");
        EXPECT_EQ(fieldAt(ed, total, "so_cuoi"), "990");
        EXPECT_EQ(fieldAt(ed, total, "so_dau"), "400");
        EXPECT_EQ(fieldAt(ed, rowOfCode(ed, "10"), "so_cuoi"), "(30)");
        screenshot(ed, "b01.png");

        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].text, "Đã thực hiện xong");
        EXPECT_EQ(messages.requests[0].dialogType, MsgType::Warning);
        EXPECT_TRUE(ed.isVisible());
    });
    EXPECT_EQ(
        scalar("SELECT so_cuoi || '/' || so_dau FROM kveth.b0tc WHERE ma_dv = 'TH01' AND ma_hieu = '50'"),
        "990.00/400.00");
    // 01, 05, 11 as typed, the totals 10 and 50; totals that stay 0 are not written.
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'TH01' AND so_cuoi IS NOT NULL"), "5");
}

TEST_F(StatementEditorTest, LeavingWithPostedChangesAsksAndNoDropsThem) {
    openFromLauncher("B01TC", "TH01", 0, [&](TStatementEditor& ed) {
        type(ed, "77");
        pressKey(ed, Qt::Key_Down); // posted by moving to another line
        MsgBoxRecorder answerNo(MsgResult::No);
        pressKey(ed, Qt::Key_Escape);
        ASSERT_EQ(answerNo.requests.size(), 1u);
        EXPECT_EQ(answerNo.requests[0].text, "Có ghi lại không?");
        EXPECT_FALSE(ed.isVisible());
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'TH01' AND so_cuoi IS NOT NULL"), "0");
}

// Esc while a cell is being typed into drops what was typed there, as the cell's own Esc would, and leaves
// without asking when nothing else changed.
TEST_F(StatementEditorTest, EscInACellBeingTypedIntoDropsTheTyping) {
    openFromLauncher("B01TC", "TH01", 0, [&](TStatementEditor& ed) {
        QTest::keyClicks(QApplication::focusWidget(), "5");
        ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "typing opened the cell";
        MsgBoxRecorder none;
        pressKey(ed, Qt::Key_Escape);
        EXPECT_TRUE(none.requests.empty());
        EXPECT_FALSE(ed.isVisible());
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'TH01' AND so_cuoi IS NOT NULL"), "0");
}

TEST_F(StatementEditorTest, ARefusedSaveShowsTheServerTextAndKeepsTheChanges) {
    sql("CREATE FUNCTION kveth.khoaso() RETURNS trigger LANGUAGE plpgsql AS "
        "$f$ BEGIN RAISE EXCEPTION 'Sổ đã khóa'; END $f$");
    sql("CREATE TRIGGER khoaso BEFORE UPDATE ON kveth.b0tc FOR EACH ROW EXECUTE FUNCTION kveth.khoaso()");
    sql("SELECT kveth.pinsertb02tc('DV1', $1::int, 0, 'TH01')");
    openFromLauncher("B02TC", "TH01", 2, [&](TStatementEditor& ed) {
        EXPECT_EQ(std::to_string(ed.GrdBaseDmView()->model()->rowCount()),
                  scalar("SELECT count(*) FROM kveth.dmmaubctc WHERE ma_bc = 'B02TC'"))
            << "the lines of the chosen quarter only";
        const int typed = ed.CurrentTableRow();
        type(ed, "5");
        {
            MsgBoxRecorder messages;
            ed.btChapNhan->click();
            ASSERT_EQ(messages.requests.size(), 1u);
            EXPECT_NE(messages.requests[0].text.indexOf("Sổ đã khóa"), -1)
                << messages.requests[0].text.toStdString();
        }
        EXPECT_TRUE(ed.isVisible());
        {
            // Yes to the question: the save is refused again and the editor stays with the changes.
            MsgBoxRecorder answerYes(MsgResult::Yes);
            pressKey(ed, Qt::Key_Escape);
            EXPECT_EQ(answerYes.requests.size(), 2u);
        }
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(fieldAt(ed, typed, "so_cuoi"), "5");
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE so_cuoi IS NOT NULL"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE qui = 2 AND ma_bc = 'B02TC'"),
              scalar("SELECT count(*) FROM kveth.dmmaubctc WHERE ma_bc = 'B02TC' AND $1 <> ''"));
}

TEST_F(StatementEditorTest, TrialBalanceMirrorsInTheFirstQuarterOnly) {
    openFromLauncher("CDTK", "TH01", 1, [&](TStatementEditor& ed) {
        EXPECT_EQ(ed.CurrentField(), "du_no1");
        EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), "tk"), "111");
        type(ed, "100");
        EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), "tk"), "111");
        type(ed, "");
        EXPECT_EQ(ed.CurrentField(), "ps_no");
        type(ed, "1.000");
        EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), "lk_no"), "1.000");
        EXPECT_EQ(ed.CurrentField(), "ps_co");
        type(ed, "");
        EXPECT_EQ(ed.CurrentField(), "du_no1") << "Enter after PS_CO goes to the next row while LK is locked";
        EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), "tk"), "112");
        screenshot(ed, "trial_balance.png");
        MsgBoxRecorder none;
        ed.btChapNhan->click();
        EXPECT_TRUE(none.requests.empty());
    });
    EXPECT_EQ(scalar("SELECT ps_no || '/' || lk_no FROM kveth.cdtk WHERE qui = 1 AND tk = '111'"),
              "1000.00/1000.00");

    openFromLauncher("CDTK", "TH01", 3, [&](TStatementEditor& ed) {
        type(ed, "");
        type(ed, "");
        type(ed, "7");
        EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), "lk_no"), "");
        type(ed, "");
        EXPECT_EQ(ed.CurrentField(), "lk_no");
        type(ed, "");
        type(ed, "");
        EXPECT_EQ(ed.CurrentField(), "du_no1");
        MsgBoxRecorder answerNo(MsgResult::No);
        pressKey(ed, Qt::Key_Escape);
    });
}

// Tab and Shift+Tab go from one cell that takes the focus to the next, over the lines, in the grouped trial
// balance (a tree) as in B01 (a table); what was typed goes with them.
TEST_F(StatementEditorTest, TabGoesToTheNextCellThatTakesTheFocusAndShiftTabBack) {
    struct Step {
        Qt::Key key;
        const char* code; // of the line the cursor is on after the key
        const char* field;
    };
    struct Case {
        const char* report;
        int quarter;
        const char* codeField;
        const char* firstCode; // where the editor opens; a figure is typed there
        const char* firstField;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"CDTK",
         1,
         "tk",
         "111",
         "du_no1",
         {{Qt::Key_Tab, "111", "du_co1"},
          {Qt::Key_Tab, "111", "ps_no"},
          {Qt::Key_Tab, "111", "ps_co"},
          {Qt::Key_Tab, "112", "du_no1"}, // the locked cumulative columns are passed by
          {Qt::Key_Backtab, "111", "ps_co"}}},
        {"B01TC",
         0,
         "ma_hieu",
         "01",
         "so_cuoi",
         // Every column of a B01 line takes its edits, the line's own columns too.
         {{Qt::Key_Tab, "01", "so_dau"}, {Qt::Key_Tab, "05", "stt"}, {Qt::Key_Backtab, "01", "so_dau"}}},
    };
    for (const Case& c : cases) {
        openFromLauncher(c.report, "TH01", c.quarter, [&](TStatementEditor& ed) {
            ASSERT_EQ(fieldAt(ed, ed.CurrentTableRow(), c.codeField), c.firstCode) << c.report;
            ASSERT_EQ(ed.CurrentField().toStdString(), c.firstField) << c.report;
            const int first = ed.CurrentTableRow();
            QTest::keyClicks(QApplication::focusWidget(), "7");
            for (const Step& step : c.steps) {
                pressKey(ed, step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                EXPECT_EQ(fieldAt(ed, ed.CurrentTableRow(), c.codeField), step.code) << c.report;
                EXPECT_EQ(ed.CurrentField().toStdString(), step.field) << c.report;
            }
            EXPECT_EQ(fieldAt(ed, first, c.firstField), "7") << c.report << ": typed before Tab, kept";
        });
    }
}

// A double click in an amount that holds a figure selects all of it, so that what is typed replaces the
// figure: in the trial balance's tree, where the double click opens the cell, as in B01, where the click
// before it already did.
TEST_F(StatementEditorTest, ADoubleClickInAFilledAmountSelectsItAndTypingReplacesIt) {
    const std::vector<std::tuple<const char*, int, const char*>> cases = {{"CDTK", 1, "du_no1"},
                                                                          {"B01TC", 0, "so_cuoi"}};
    for (const auto& [report, quarter, field] : cases) {
        openFromLauncher(report, "TH01", quarter, [&](TStatementEditor& ed) {
            const int row = ed.CurrentTableRow();
            type(ed, "1.234.567");
            QAbstractItemView* view = ed.GrdBaseDmView();
            const QPoint at = view->visualRect(ed.IndexOf(row, field)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            // The mouse meets the cell's editor where one is open.
            QWidget* target = view->viewport()->childAt(at);
            if (!target)
                target = view->viewport();
            QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(view->viewport(), at));
            QCoreApplication::processEvents();
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(edit, nullptr) << report;
            EXPECT_EQ(edit->selectedText(), "1.234.567") << report;
            MsgBoxRecorder messages;
            QTest::keyClicks(edit, "8");
            pressKey(ed, Qt::Key_Return);
            EXPECT_TRUE(messages.requests.empty())
                << report << ": " << messages.requests.front().text.toStdString();
            EXPECT_EQ(fieldAt(ed, row, field), "8") << report;
        });
    }
}

TEST_F(StatementEditorTest, TrialBalanceGroupsSumAndTheFooterLeavesOutNAnd0Accounts) {
    sql("SELECT kveth.pinsertcdtk('DV1', $1::int, 0, 'TH02')");
    sql("UPDATE kveth.cdtk SET du_no1 = CASE tk WHEN '111' THEN 10 WHEN '112' THEN 20 WHEN '008' THEN 300 "
        "WHEN 'N01' THEN 4000 END WHERE nam = $1::int");
    openFromLauncher("CDTK", "TH02", 0, [&](TStatementEditor& ed) {
        GroupedLinesModel* groups = ed.Groups();
        ASSERT_NE(groups, nullptr);
        ASSERT_EQ(groups->GroupCount(), 2);
        EXPECT_EQ(groups->GroupLabel(0), "01 - Tài khoản trong bảng");
        EXPECT_EQ(groups->GroupLabel(1), "02- Tài khoản ngoài bảng");
        EXPECT_EQ(groups->GroupSum(0, "du_no1").toDisplay({0, false, false}), "4.030");
        EXPECT_EQ(groups->GroupSum(1, "du_no1").toDisplay({0, false, false}), "300");
        const int column = ed.IndexOf(0, "du_no1").column();
        EXPECT_EQ(ed.Footer()->Text(column), "30");
    });
}

TEST_F(StatementEditorTest, OpenStatementAtStandsOnTheFirstKeyedLineWithoutAPass) {
    sql("SELECT kveth.pinsertb01tc('DV1', $1::int, 0, 'TH01')");
    sql("UPDATE kveth.b0tc SET so_cuoi = 5 WHERE ma_hieu = '11' AND nam = $1::int");
    bool shown = false;
    auto* poll = whenModalShows([&](QWidget& modal) {
        auto& ed = static_cast<TStatementEditor&>(modal);
        EXPECT_EQ(currentCode(ed), "11");
        EXPECT_EQ(fieldAt(ed, rowOfCode(ed, "10"), "so_cuoi"), "") << "no formula pass on this road";
        shown = true;
        static_cast<QDialog&>(ed).done(QDialog::Rejected);
    });
    // The data check reaches it through the hook that the commands register.
    CommandRegistry commands;
    RegisterStatementCommands(commands);
    for (const char* method :
         {"act1Execute", "dxBarButton43Click", "dxBarButton44Click", "dxBarButton45Click"})
        EXPECT_TRUE(commands.Contains(method)) << method;
    EXPECT_TRUE(OpenStatementEditorAt(nullptr, "B01TC", "TH01", 0, "10"));
    if (!shown)
        delete poll;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(OpenStatementAt("B99TC", "TH01", 0, "10"));
}

} // namespace
