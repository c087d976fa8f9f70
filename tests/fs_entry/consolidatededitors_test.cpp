/*
 * Drives the launcher and editor windows of the consolidated statements as a user would and checks
 * both the cells shown and the rows stored. A test seeds the database, opens an editor through its
 * launcher and passes the steps to run while that editor is modal; what was saved is read after it
 * has closed. Message boxes are intercepted by scoped recorders, because an unanswered box would
 * stop the test. Some steps make the server refuse a call on purpose, to show that the editor then
 * keeps its lines.
 */
#include "bctcthprofiles.h"
#include "commandregistry.h"
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "registeredprofiles.h"
#include "statementcelldelegate.h"
#include "statementcommands.h"
#include "statementsessiontest.h"
#include "tlays02bthform.h"
#include "tstatementeditor.h"
#include "tstatementlauncher.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers message boxes in turn (the last answer for any further one) and keeps their texts.
class Answers {
public:
    // At least one answer is required, since the handler reads the front of the queue without
    // checking it.
    explicit Answers(std::deque<int> answers) : answers_(std::move(answers)) {
        previous_ = SetMsgBoxHandler([this](const MsgBoxRequest& request) {
            texts.push_back(request.text.toStdString());
            const int answer = answers_.front();
            // The last answer is never removed, so a box nobody expected is still answered and
            // shows up in the recorded texts.
            if (answers_.size() > 1)
                answers_.pop_front();
            return answer;
        });
    }
    // The handler holds a pointer to this object and must be gone before the object is. Restoring
    // the previous handler makes nested scopes work, provided they end in reverse order.
    ~Answers() { SetMsgBoxHandler(previous_); }
    // A copy would restore the old handler a second time, while the installed one still points at
    // the original.
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    std::vector<std::string> texts;

private:
    std::deque<int> answers_;
    MsgBoxHandler previous_;
};

const char* const kRecomputeQuestion =
    "Số liệu đã sửa sẽ bị thay bằng số tổng hợp từ báo cáo của các đơn vị. Tiếp tục?";

// Unit DV1 consolidates the schools TH01 and TH02 of this year.
class ConsolidatedEditorsTest : public StatementSessionTest {
protected:
    void SetUp() override {
        // The schools are registered before logging on, under DV1 as the owning unit.
        sql("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('DV1', $1, 'TH01', 'Trường Tiểu học Hòa Bình'), ('DV1', $1, 'TH02', 'Trường THCS Lê Lợi')");
        logOn();
        dm_->SetQueryParams();
    }

    // Runs `steps` on the editor that the launcher named so opens; `prepare` sets the launcher up first.
    void open(const char* launcherName, const std::function<void(TStatementLauncher&)>& prepare,
              const std::function<void(TStatementEditor&)>& steps) {
        // The launcher's accept button opens the editor modally and returns only when it closes,
        // so the steps are scheduled first and run from inside that nested event loop.
        TStatementLauncher launcher(*ProfileOfLauncher(launcherName));
        showActive(launcher);
        if (prepare)
            prepare(launcher);
        bool ran = false;
        auto* poll = whenModalShows([&](QWidget& modal) {
            auto* editor = qobject_cast<TStatementEditor*>(&modal);
            ASSERT_NE(editor, nullptr);
            showActive(*editor);
            steps(*editor);
            ran = true;
            // Steps that do not close the editor themselves have it rejected here. Any question
            // about saving is answered No, so changes they have not saved are dropped.
            if (editor->isVisible()) {
                MsgBoxRecorder drop(MsgResult::No);
                static_cast<QDialog*>(editor)->done(QDialog::Rejected);
            }
        });
        launcher.btChapNhan->click();
        // If the editor never appeared, the poll would stay alive with references to the locals of
        // this call.
        if (!ran)
            delete poll;
        EXPECT_TRUE(ran);
    }

    // The display text is what gets compared, so amounts appear as on screen: "1.300" for 1300 and
    // "(5)" for -5.
    static std::string cell(TStatementEditor& ed, int row, const char* field) {
        return ed.GrdBaseDmView()
            ->model()
            ->data(ed.IndexOf(row, field), Qt::DisplayRole)
            .toString()
            .toStdString();
    }
    // Lines are found by code rather than position; -1 means the line is not shown.
    static int rowOf(TStatementEditor& ed, const char* code) {
        auto* model = ed.GrdBaseDmView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (cell(ed, r, "ma_hieu") == code)
                return r;
        return -1;
    }
    static std::string currentCode(TStatementEditor& ed) { return cell(ed, ed.CurrentTableRow(), "ma_hieu"); }
    // Text already in an open cell editor is selected first, so that typing replaces it. The focus
    // widget is looked up again for every character because the first key can open a cell editor
    // that takes the focus. Return at the end posts the amount and moves the cursor on.
    static void type(TStatementEditor& ed, const char* text) {
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            edit->selectAll();
        for (const char* c = text; *c; ++c) {
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
            QCoreApplication::processEvents();
        }
        pressKey(ed, Qt::Key_Return);
    }
    // The default condition "true" keeps the AND valid when the caller has nothing to add.
    int templateLines(const char* maBc, const char* where = "true") {
        return std::stoi(scalar(std::string("SELECT count(*) FROM kveth.dmmaubctc WHERE ma_bc = '") + maBc +
                                "' AND " + where));
    }
};

TEST_F(ConsolidatedEditorsTest, TheWorksheetSendsTheCursorToTheEliminationsWhereTheSumIsNotKeyed) {
    sql("SELECT kveth.pinserts02bth('DV1', $1::int, NULL)");
    sql("UPDATE kveth.s02bth SET editcong = NULL WHERE ma_hieu = '12'");
    open("TvS02BTH0Form", {}, [&](TStatementEditor& ed) {
        EXPECT_EQ(currentCode(ed), "01");
        EXPECT_EQ(ed.CurrentField(), "so_tru");
        type(ed, "5");
        EXPECT_EQ(currentCode(ed), "05");
        EXPECT_EQ(ed.CurrentField(), "so_cong") << "Enter lands in the sum where it is keyed";
        // The empty sum counts as 0, and 0 - 5 is shown in parentheses as a negative.
        EXPECT_EQ(cell(ed, rowOf(ed, "01"), "con_lai"), "(5)");
        type(ed, "200");
        EXPECT_EQ(currentCode(ed), "11") << "the total 10 takes no focus";
        type(ed, "100");
        EXPECT_EQ(currentCode(ed), "12");
        EXPECT_EQ(ed.CurrentField(), "so_tru") << "no hand-keyed sum on this line";
        // A click into the sum goes to the eliminations; on the line above it stays.
        ed.GrdBaseDmView()->setCurrentIndex(ed.IndexOf(rowOf(ed, "12"), "so_cong"));
        EXPECT_EQ(ed.CurrentField(), "so_tru");
        ed.GrdBaseDmView()->setCurrentIndex(ed.IndexOf(rowOf(ed, "11"), "so_cong"));
        EXPECT_EQ(currentCode(ed), "11");
        EXPECT_EQ(ed.CurrentField(), "so_cong");
        pressKey(ed, Qt::Key_Down);
        EXPECT_EQ(currentCode(ed), "12");
        EXPECT_EQ(ed.CurrentField(), "so_tru") << "coming down from a sum";
        type(ed, "7");
        EXPECT_EQ(cell(ed, rowOf(ed, "12"), "con_lai"), "(7)");
        // The totals follow each posted amount, eliminations included.
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "so_cong"), "100");
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "so_tru"), "7");
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "con_lai"), "93");
        EXPECT_EQ(cell(ed, rowOf(ed, "50"), "con_lai"), "288");
        ed.resize(1280, 760);
        ed.GrdBaseDmView()->scrollTo(ed.IndexOf(0, "ten_hieu"));
        screenshot(ed, "s02bth.png");
        MsgBoxRecorder done;
        // Accepting saves the worksheet and reports success in a single message.
        ed.btChapNhan->click();
        ASSERT_EQ(done.requests.size(), 1u);
        EXPECT_EQ(done.requests[0].text, "Đã thực hiện xong");
    });
    // The stored total is read after the editor has closed: 200 + 100 = 300 and 5 + 7 = 12.
    EXPECT_EQ(scalar("SELECT so_cong || '/' || so_tru FROM kveth.s02bth WHERE ma_hieu = '50'"),
              "300.00/12.00");
    EXPECT_EQ(scalar("SELECT so_cong || '/' || so_tru FROM kveth.s02bth WHERE ma_hieu = '12'"), "0.00/7.00");
}

TEST_F(ConsolidatedEditorsTest, FetchingTheEliminationsKeepsTheSumsAndAFailedSaveKeepsTheChanges) {
    for (const char* unit : {"TH01", "TH02"})
        sql(std::string("SELECT kveth.pinsertb01tc('DV1', $1::int, 0, '") + unit + "')");
    sql("UPDATE kveth.b0tc SET so_cuoi = CASE ma_dv WHEN 'TH01' THEN 100 ELSE 50 END WHERE ma_hieu = '11'");
    sql("UPDATE kveth.b0tc SET so_cuoi = 30 WHERE ma_hieu = '12' AND ma_dv = 'TH01'");
    // The advance TH01 paid TH02 is an intra-group receivable of line 11.
    sql("INSERT INTO kveth.dmquytac_lay VALUES ('S02BTH', (SELECT ma_ct FROM kveth.dmmaubctc WHERE ma_bc = "
        "'S02BTH' AND ma_hieu = '11'), 'so_tru', 'B0TC', 'B01TC', '12', 'so_cuoi', 1)");
    sql("SELECT kveth.pinserts02bth('DV1', $1::int, NULL)");
    // 999 differs from the 150 a fetch of the sums would bring, so it shows whether the sum was
    // overwritten.
    sql("UPDATE kveth.s02bth SET so_cong = 999 WHERE ma_hieu = '11'");
    open("TvS02BTH0Form", {}, [&](TStatementEditor& ed) {
        ASSERT_NE(ed.cxButton3, nullptr);
        EXPECT_EQ(ed.cxButton3->text(), "Lấy lại số liệu từ báo cáo");
        int asked = 0;
        // Must be called before the button is clicked: the form is modal and holds up the click
        // until the timer has answered it.
        auto choose = [&](int choice, bool accept) {
            auto* poll = new QTimer;
            // The timer fires after this lambda has returned, so its arguments are captured by
            // value; only the counter, which lives longer, is taken by reference.
            QObject::connect(poll, &QTimer::timeout, [&, poll, choice, accept] {
                auto* form = qobject_cast<TLayS02BTHForm*>(QApplication::activeModalWidget());
                // Ticks that come before the form is visible do nothing and leave the timer
                // running.
                if (!form || !form->isVisible())
                    return;
                poll->deleteLater();
                ++asked;
                EXPECT_EQ(form->Choice(), 2) << "preset to both";
                screenshot(*form, "tlays02bthform.png");
                form->SetChoice(choice);
                (accept ? form->btChapNhan : form->btHuyBo)->click();
            });
            poll->start(10);
        };
        choose(0, false);
        ed.cxButton3->click();
        EXPECT_EQ(cell(ed, rowOf(ed, "11"), "so_cong"), "999") << "a cancelled choice fetches nothing";
        // With the function renamed the server's call fails, which tests an error during the fetch
        // itself.
        sql("ALTER FUNCTION public.pgetsls02bth(integer, integer, text) RENAME TO pgetsls02bth_off");
        {
            MsgBoxRecorder failed;
            // The form is accepted this time, so the single message box comes from the failed
            // fetch.
            choose(2, true);
            ed.cxButton3->click();
            EXPECT_EQ(failed.requests.size(), 1u) << "the server's refusal is shown";
        }
        sql("ALTER FUNCTION public.pgetsls02bth_off(integer, integer, text) RENAME TO pgetsls02bth");
        EXPECT_EQ(cell(ed, rowOf(ed, "11"), "so_cong"), "999") << "a failed fetch changes no cell";
        EXPECT_EQ(cell(ed, rowOf(ed, "11"), "so_tru"), "");
        choose(1, true);
        ed.cxButton3->click();
        // All three prepared answers met their form, so no fetch went through without asking.
        EXPECT_EQ(asked, 3);
        const int line = rowOf(ed, "11");
        EXPECT_EQ(cell(ed, line, "so_cong"), "999") << "only the eliminations were asked for";
        EXPECT_EQ(cell(ed, line, "so_tru"), "30");
        EXPECT_EQ(cell(ed, line, "con_lai"), "969");
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "so_tru"), "30");
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "con_lai"), "969");
        EXPECT_EQ(cell(ed, rowOf(ed, "12"), "so_cong"), "") << "sums are left alone";

        // A trigger that raises on every update makes the save fail while reading still works.
        sql("CREATE FUNCTION kveth.khoaso() RETURNS trigger LANGUAGE plpgsql AS "
            "$f$ BEGIN RAISE EXCEPTION 'Sổ đã khóa'; END $f$");
        sql("CREATE TRIGGER khoaso BEFORE UPDATE ON kveth.s02bth FOR EACH ROW EXECUTE FUNCTION "
            "kveth.khoaso()");
        MsgBoxRecorder refused;
        ed.btChapNhan->click();
        ASSERT_EQ(refused.requests.size(), 1u);
        EXPECT_NE(refused.requests[0].text.indexOf("Sổ đã khóa"), -1);
        // After the refused save the editor is still open and shows the fetched eliminations, so
        // nothing has to be entered again.
        EXPECT_EQ(cell(ed, line, "so_tru"), "30");
        sql("DROP TRIGGER khoaso ON kveth.s02bth");

        choose(2, true);
        ed.cxButton3->click();
        EXPECT_EQ(cell(ed, line, "so_cong"), "150");
        EXPECT_EQ(cell(ed, line, "con_lai"), "120");
        EXPECT_EQ(cell(ed, rowOf(ed, "12"), "so_cong"), "30");
        EXPECT_EQ(cell(ed, rowOf(ed, "10"), "con_lai"), "150");
    });
    // The editor was closed without a successful save, so the fetched figures existed only on
    // screen.
    EXPECT_EQ(scalar("SELECT so_tru FROM kveth.s02bth WHERE ma_hieu = '11'"), "0.00") << "nothing saved";
}

TEST_F(ConsolidatedEditorsTest, TakingTheFiguresAgainAsksFirstAndARefusalKeepsTheLines) {
    for (const char* unit : {"TH01", "TH02"})
        sql(std::string("SELECT kveth.pinsertb03tc('DV1', $1::int, 0, '") + unit + "')");
    // The schools' figures of 1000 and 300 should consolidate to 1300.
    sql("UPDATE kveth.b0tc SET so_cuoi = CASE ma_dv WHEN 'TH01' THEN 1000 ELSE 300 END WHERE ma_hieu = '01'");
    open(
        "TvB03TCTH0Form",
        [](TStatementLauncher& launcher) {
            // This statement covers the whole unit for the year, so the launcher offers no unit
            // box, no quarter and no list.
            EXPECT_FALSE(launcher.txtMA_DV2->isVisible());
            EXPECT_FALSE(launcher.spnQui->isEnabled());
            EXPECT_FALSE(launcher.cxButton1->isVisible());
        },
        [&](TStatementEditor& ed) {
            EXPECT_EQ(currentCode(ed), "01");
            EXPECT_EQ(ed.CurrentField(), "so_cuoi");
            type(ed, "77");
            ASSERT_NE(ed.cxButton1, nullptr);
            EXPECT_EQ(ed.cxButton1->text(), "Lấy lại số liệu từ báo cáo");
            {
                // Refusing the first question ends the action at once: one text is recorded and
                // the typed 77 stays.
                Answers no({MsgResult::No});
                ed.cxButton1->click();
                EXPECT_EQ(no.texts, std::vector<std::string>{kRecomputeQuestion});
            }
            EXPECT_EQ(cell(ed, rowOf(ed, "01"), "so_cuoi"), "77");
            {
                // The first answer agrees to the recalculation; the second declines to save the
                // pending 77, which the recalculated figure then replaces.
                Answers yesThenDrop({MsgResult::Yes, MsgResult::No});
                ed.cxButton1->click();
                EXPECT_EQ(yesThenDrop.texts,
                          (std::vector<std::string>{kRecomputeQuestion, "Có ghi lại không?"}));
            }
            EXPECT_EQ(cell(ed, rowOf(ed, "01"), "so_cuoi"), "1.300");
            EXPECT_EQ(cell(ed, rowOf(ed, "20"), "so_cuoi"), "1.300");

            // From here on the database refuses updates of the consolidated lines, so the next
            // recalculation fails on the server.
            sql("CREATE FUNCTION kveth.khoaso() RETURNS trigger LANGUAGE plpgsql AS "
                "$f$ BEGIN RAISE EXCEPTION 'Sổ đã khóa'; END $f$");
            sql("CREATE TRIGGER khoaso BEFORE UPDATE ON kveth.b0tcth FOR EACH ROW EXECUTE FUNCTION "
                "kveth.khoaso()");
            ed.GoToRow(rowOf(ed, "02"));
            type(ed, "5");
            {
                // Two answers serve three boxes: the repeated No also dismisses the error message,
                // which is the third text.
                Answers yesNo({MsgResult::Yes, MsgResult::No});
                ed.cxButton1->click();
                ASSERT_EQ(yesNo.texts.size(), 3u);
                EXPECT_NE(yesNo.texts[2].find("Sổ đã khóa"), std::string::npos) << yesNo.texts[2];
            }
            // The unsaved 5 is still there although saving it was declined, because a failed
            // recalculation does not reload the lines.
            EXPECT_EQ(cell(ed, rowOf(ed, "02"), "so_cuoi"), "5") << "the lines stay as they were";
            EXPECT_EQ(cell(ed, rowOf(ed, "01"), "so_cuoi"), "1.300");
        });
    // The editor was rejected without saving, so the 1300 was stored by the recalculation itself
    // and the 77 never was.
    EXPECT_EQ(scalar("SELECT so_cuoi FROM kveth.b0tcth WHERE ma_bc = 'B03TCTH' AND ma_hieu = '01'"),
              "1300.00");
}

TEST_F(ConsolidatedEditorsTest, TheConsolidatedNotesHideTheirCustomerLinesAndSkipNumberedLines) {
    open("TvB04TCTH0Form", {}, [&](TStatementEditor& ed) {
        // Lines marked in cot_tc are left out, so the rows shown are fewer than the template's
        // lines by exactly those.
        EXPECT_EQ(ed.GrdBaseDmView()->model()->rowCount(), templateLines("B04TCTH", "cot_tc IS NULL"));
        EXPECT_EQ(rowOf(ed, "21"), -1) << "a line marked cot_tc is not shown";
        EXPECT_EQ(currentCode(ed), "02");
        EXPECT_EQ(ed.CurrentField(), "so_cuoi");
        EXPECT_FALSE(ed.Delegate()->CanEdit(ed.IndexOf(rowOf(ed, "02"), "ten_hieu")));
        type(ed, "40");
        type(ed, "2");
        EXPECT_EQ(currentCode(ed), "04");
        ed.cxButton3->click();
        EXPECT_EQ(cell(ed, rowOf(ed, "01"), "so_cuoi"), "42");
        screenshot(ed, "b04tcth.png");
    });
}

TEST_F(ConsolidatedEditorsTest, IntermediateUnitsStatementsAreKeptPerQuarter) {
    // The same statement is created for two quarters, so an editor that ignored the quarter would
    // show twice the template's lines.
    for (int q : {0, 2})
        sql("SELECT kveth.pinsertb02tcdv('DV1', $1::int, " + std::to_string(q) + ", 'TH01')");
    open(
        "TvB02TCDV0Form",
        [](TStatementLauncher& launcher) {
            // The statements of intermediate units use both the quarter and the unit box, unlike
            // those kept for the whole unit.
            EXPECT_TRUE(launcher.spnQui->isEnabled());
            launcher.spnQui->setValue(2);
            launcher.txtMA_DV2->setText("TH01");
        },
        [&](TStatementEditor& ed) {
            EXPECT_EQ(ed.GrdBaseDmView()->model()->rowCount(), templateLines("B02TCTH"))
                << "the chosen quarter only";
            // Captions can be edited in B02 but not in B01, as the second editor below shows.
            EXPECT_TRUE(ed.Delegate()->CanEdit(ed.IndexOf(ed.CurrentTableRow(), "ten_hieu")));
            type(ed, "9");
            MsgBoxRecorder done;
            ed.btChapNhan->click();
        });
    // The list names the quarter of every row holding 9, so a change in quarter 0, or in a second
    // row, would make it longer.
    EXPECT_EQ(scalar("SELECT string_agg(qui::text, ',') FROM kveth.b0tc WHERE so_cuoi = 9"), "2");
    open(
        "TvB01TCDV0Form", [](TStatementLauncher& launcher) { launcher.txtMA_DV2->setText("TH02"); },
        [&](TStatementEditor& ed) {
            // No statement was seeded for TH02, so opening it through the launcher is what creates
            // the lines.
            EXPECT_EQ(ed.GrdBaseDmView()->model()->rowCount(), templateLines("B01TCTH"));
            EXPECT_FALSE(ed.Delegate()->CanEdit(ed.IndexOf(ed.CurrentTableRow(), "ten_hieu")));
            EXPECT_TRUE(ed.Delegate()->CanEdit(ed.IndexOf(ed.CurrentTableRow(), "so_cuoi")));
        });
    {
        // A second launcher deletes the statement without opening an editor; the recorder answers
        // Yes to whatever the delete button asks.
        TStatementLauncher launcher(*ProfileOfLauncher("TvB01TCDV0Form"));
        showActive(launcher);
        launcher.txtMA_DV2->setText("TH02");
        MsgBoxRecorder yes(MsgResult::Yes);
        launcher.btXoa->click();
    }
    // The count covers every statement and quarter of TH02, which had only the lines created
    // above.
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'TH02'"), "0");
}

// Only the registration of each menu method is checked; no command is run, so neither a window nor
// a database is needed.
TEST(ConsolidatedEditorsCommands, TheMenuOpensEveryLauncher) {
    CommandRegistry commands;
    RegisterStatementCommands(commands);
    for (const char* method :
         {"dxBarButton51Click", "dxBarButton52Click", "dxBarButton53Click", "dxBarButton54Click",
          "dxBarButton56Click", "dxBarButton57Click", "dxBarButton58Click"})
        EXPECT_TRUE(commands.Contains(method)) << method;
}

} // namespace
