/*
 * Drives the dialogs that map a sending unit's codes to the standard chart. A fixture holds both
 * tables in memory and attaches them to a form; the steps then run inside the form's modal loop,
 * typing into the code column and pressing the buttons. Edits go straight into the caller's table,
 * so the tests read the result from there, also after a cancel. The three form classes share this
 * behaviour and differ in captions, lookup names and messages.
 */
#include "formtesting.h"
#include "sampletables.h"
#include "sessiontestsupport.h"
#include "tmapcodeform.h"
#include "twzdblookupform.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A sending unit's accounts as the caller's map set holds them, and the standard chart they map to.
struct MapFixture {
    // Makes one row per given code, with the unit's own codes counting up from 111; a null code
    // stands for a row not yet mapped. The Qt application is set up here, so a fixture must be
    // built before the form.
    MapFixture(std::vector<Value> codes) {
        ensureQtApp();
        std::vector<TWzKbmMemTable::RowValues> rows;
        for (std::size_t i = 0; i < codes.size(); ++i)
            rows.push_back({Value(), "DV2", 2025, std::to_string(111 + i), "Tài khoản " + std::to_string(i),
                            codes[i], Value()});
        map.LoadRows({makeField("RCOUNT", ValueType::Int), makeField("MA_DV", ValueType::Text),
                      makeField("NAM", ValueType::Int), makeField("MA_HIEU_DV", ValueType::Text),
                      makeField("TEN_HIEU_DV", ValueType::Text), makeField("MA_CHUAN", ValueType::Text),
                      makeField("TEN_CHUAN", ValueType::Text)},
                     rows);
        chart.LoadRows({makeField("MA_HIEU", ValueType::Text), makeField("TEN_HIEU", ValueType::Text)},
                       {{"111", "Tiền mặt"}, {"112", "Tiền gửi ngân hàng"}, {"AB1", "Tài khoản chữ"}});
    }
    // The form works on the fixture's own tables, so the fixture must outlive it. Declaring it
    // first in each test gives that order.
    void attach(TMapCodeForm& form) {
        form.Lookup->LookupDataSet = &chart;
        form.ds1->SetDataSet(&map);
    }
    QString code(int row) const { return QString::fromStdString(map.RowAt(row).value("MA_CHUAN").toText()); }

    TWzKbmMemTable map;
    TWzKbmMemTable chart;
};

// The editor open in the standard-code cell of the current row.
QLineEdit* codeEditor(TMapCodeForm& form, int row) {
    // Focus and current cell are set first, and processing events then lets the grid open its
    // editor. If something else has the focus the cast gives null, which callers check before
    // typing.
    TWzGridView* view = form.GrdBaseDmView;
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, form.ds1->FieldColumn("MA_CHUAN")));
    QCoreApplication::processEvents();
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

int runModal(QDialog& dialog, std::function<void()> steps) {
    // The steps have to be armed before exec, which blocks until the dialog closes. If they leave
    // it open, or an ASSERT ends them early, reject closes it so the test can't hang.
    whenModalShows([steps, &dialog](QWidget&) {
        steps();
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

} // namespace

TEST(MapCodeForm, ALowerCaseCodeIsShownAndCheckedInUpperCaseThenTheNextRowComesUp) {
    MapFixture data({Value(), Value(), Value()});
    TMAPTKForm form;
    data.attach(form);
    EXPECT_EQ(form.windowTitle(), "Chuẩn hóa danh mục tài khoản");
    EXPECT_EQ(form.Lookup->objectName(), "luData");
    const int result = runModal(form, [&] {
        QLineEdit* editor = codeEditor(form, 0);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "ab1");
        // The text is already in upper case while typing, before the row is posted.
        EXPECT_EQ(editor->text(), "AB1");
        QTest::keyClick(editor, Qt::Key_Return);
        // The move to the next row is queued behind the post: on a busy machine it takes a few turns.
        QTest::qWaitFor([&] { return form.ds1->CurrentRow() == 1; }, 30000);
        EXPECT_EQ(data.code(0), "AB1");
        // Posting also fills in the name that the chart holds for AB1.
        EXPECT_EQ(data.map.RowAt(0).value("TEN_CHUAN").toText(), "Tài khoản chữ");
        EXPECT_EQ(data.map.State(), DataSetState::Browse);
        EXPECT_EQ(form.ds1->CurrentRow(), 1);
        // The cursor goes down a row but stays in the code column, ready for the next code.
        EXPECT_EQ(form.GrdBaseDmView->currentIndex().column(), form.ds1->FieldColumn("MA_CHUAN"));
        form.btHuyBo->click();
    });
    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_EQ(data.code(0), "AB1") << "posted edits stay in the caller's set";
}

TEST(MapCodeForm, EnterInAnEmptyCellOpensThePickListAndACancelLeavesItToBeRefused) {
    MapFixture data({Value(), "112"});
    TMAPMUCForm form;
    data.attach(form);
    QString pickCaption;
    MsgBoxRecorder messages;
    const int result = runModal(form, [&] {
        QLineEdit* editor = codeEditor(form, 0);
        ASSERT_NE(editor, nullptr);
        // This has to be armed before the key press, because the pick list opens its own modal
        // loop inside keyClick. An unexpected window is closed too, so that it can't block the
        // test.
        whenModalShows([&](QWidget& modal) {
            pickCaption = modal.windowTitle();
            if (auto* pick = qobject_cast<TWzDbLookupForm*>(&modal))
                pick->reject();
            else
                modal.close();
        });
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_TRUE(data.map.RowAt(0).value("MA_CHUAN").isNull());
        EXPECT_TRUE(messages.requests.empty()) << "a cancelled pick says nothing";
        // Cancelling the pick left the code null, so accepting is refused: the form stays open and
        // the message appears only now.
        form.btChapNhan->click();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(pickCaption, "Chọn mục chuẩn");
    EXPECT_NE(result, QDialog::Accepted);
    ASSERT_EQ(messageTexts(messages), std::vector<QString>{"Chưa chọn mục chuẩn"});
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
}

TEST(MapCodeForm, ACompleteSetIsAcceptedAtOnceAndBlanksCountAsEmpty) {
    MapFixture complete({"111", "112"});
    TMAPLKForm form;
    complete.attach(form);
    EXPECT_EQ(form.Lookup->objectName(), "luLK");
    MsgBoxRecorder messages;
    EXPECT_EQ(runModal(form, [&] { form.btChapNhan->click(); }), QDialog::Accepted);
    EXPECT_TRUE(messages.requests.empty());

    // A code of two blanks isn't null but still counts as not chosen.
    MapFixture blank({"111", "  "});
    TMAPLKForm second;
    blank.attach(second);
    EXPECT_NE(runModal(second, [&] { second.btChapNhan->click(); }), QDialog::Accepted);
    // The recorder is shared with the first form, which recorded nothing, so this single message
    // comes from the second.
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Chưa chọn loại khoản"});
}
