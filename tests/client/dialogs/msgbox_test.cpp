/*
 * Drives the modal message box from the inside. MsgBox holds its caller until the form closes, so
 * a test queues its look or its click before the call, and a polling timer carries it out within
 * the box's own event loop. The layout and caption tests skip that loop: they prepare a form
 * directly and read its children by object name. The worker-thread test puts a recorder in place
 * of the box and pumps events by hand until the request arrives.
 */
#include "msgbox.h"
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "qtprinters.h"
#include "tshowmsgform.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Object names of the buttons. visibleButtons reports in this order, so expected lists must follow
// it: the set Abort | Ignore is written as Ignore, Abort.
const std::vector<const char*> kButtonNames = {"Ignore", "Abort", "Yes", "No", "Ok", "Cancel"};

// Once the message box is up, runs action on it (on the user-interface thread).
void whenMessageBoxShows(std::function<void(TShowMsgForm&)> action) {
    // On the heap because the timer has to outlive this function, which returns before the box
    // exists.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* form = qobject_cast<TShowMsgForm*>(QApplication::activeModalWidget());
        // Returning leaves the timer running, so the search is repeated at the next tick until the
        // box is really on screen.
        if (!form || !form->isVisible())
            return;
        // Deferred, because the timer is still emitting the signal that runs this lambda and must
        // not be destroyed under it.
        poll->deleteLater();
        action(*form);
    });
    poll->start(10);
}

// The name is captured by value since the lambda runs after this function has returned. The click
// ends the form's loop, which lets the waiting MsgBox call return.
void clickWhenShown(const QString& buttonName) {
    whenMessageBoxShows([buttonName](TShowMsgForm& form) {
        auto* button = form.findChild<QPushButton*>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName.toStdString();
        // click() also works on a hidden button, so visibility is checked separately to prove that
        // a user could have pressed it.
        ASSERT_TRUE(button->isVisible()) << buttonName.toStdString();
        button->click();
    });
}

QStringList visibleButtons(TShowMsgForm& form) {
    QStringList names;
    for (const char* name : kButtonNames) {
        // isHidden() looks at the button's own state, while isVisible() would also depend on the
        // form being on screen.
        if (!form.findChild<QPushButton*>(name)->isHidden())
            names << name;
    }
    return names;
}

// A button set, the button to press, the code MsgBox must then return and the buttons that must be
// on show, in the order of kButtonNames.
struct ButtonCase {
    int buttons;
    const char* click;
    int result;
    QStringList shown;
};

TEST(MsgBox, ReturnsTheCodeOfThePressedButton) {
    ensureQtApp();
    const std::vector<ButtonCase> cases = {
        {MsgButtons::YesNo, "Yes", MsgResult::Yes, {"Yes", "No"}},
        {MsgButtons::YesNo, "No", MsgResult::No, {"Yes", "No"}},
        {MsgButtons::Ok, "Ok", MsgResult::Ok, {"Ok"}},
        {MsgButtons::OkCancel, "Ok", MsgResult::Ok, {"Ok", "Cancel"}},
        {MsgButtons::OkCancel, "Cancel", MsgResult::Cancel, {"Ok", "Cancel"}},
        {MsgButtons::Abort | MsgButtons::Ignore, "Abort", MsgResult::Abort, {"Ignore", "Abort"}},
        {MsgButtons::Abort | MsgButtons::Ignore, "Ignore", MsgResult::Ignore, {"Ignore", "Abort"}},
        {0x7F, "Cancel", MsgResult::Cancel, {"Ignore", "Abort", "Yes", "No", "Ok", "Cancel"}},
    };
    for (const ButtonCase& c : cases) {
        QStringList shown;
        // Queued ahead of the click, because the click closes the form that has to be read here.
        // The reference to shown stays valid, as MsgBox returns before the loop body ends.
        whenMessageBoxShows([&shown](TShowMsgForm& form) { shown = visibleButtons(form); });
        clickWhenShown(c.click);
        EXPECT_EQ(MsgBox(MsgDefault::Ok, "Có ghi lại không?", MsgType::Confirmation, c.buttons), c.result)
            << c.click;
        EXPECT_EQ(shown, c.shown) << c.click;
    }
}

TEST(MsgBox, ClosedWithoutAButtonGivesZero) {
    ensureQtApp();
    // An empty button set leaves nothing to click, so reject() ends the loop instead and no button
    // code is set.
    whenMessageBoxShows([](TShowMsgForm& form) {
        EXPECT_TRUE(visibleButtons(form).isEmpty());
        form.reject();
    });
    EXPECT_EQ(MsgBox(MsgDefault::Ok, "Không có nút", MsgType::Warning, 0), MsgResult::None);
}

TEST(MsgBox, FormShowsCaptionTextAndButtonCaptions) {
    ensureQtApp();
    TShowMsgForm form;
    // Prepare fills the form without running it, so everything can be read at once and no timer is
    // needed.
    form.Prepare({MsgDefault::No, "Dòng một\rDòng hai", MsgType::Confirmation, 0x7F, "Chú ý"});
    EXPECT_EQ(form.windowTitle(), "Chú ý");
    // The carriage return in the given text has to reach the label as a line feed.
    EXPECT_EQ(form.findChild<QLabel*>("msg")->text(), "Dòng một\nDòng hai");
    // Abort and Cancel carry the same caption, so buttons are told apart by object name, never by
    // their text.
    const std::vector<std::pair<const char*, QString>> captions = {
        {"Ignore", "Bỏ qua"}, {"Abort", "Hủy bỏ"}, {"Yes", "Có"},
        {"No", "Không"},      {"Ok", "Chấp nhận"}, {"Cancel", "Hủy bỏ"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(form.findChild<QPushButton*>(name)->text(), caption) << name;
    EXPECT_EQ(form.mModalResult, MsgResult::None);
}

TEST(MsgBox, DefaultButtonOnlyWhenInTheSet) {
    ensureQtApp();
    TShowMsgForm form;
    form.Prepare(
        {MsgDefault::No, "Có chắc chắn xóa không?", MsgType::Confirmation, MsgButtons::YesNo, "Chú ý"});
    EXPECT_TRUE(form.findChild<QPushButton*>("No")->isDefault());
    EXPECT_FALSE(form.findChild<QPushButton*>("Yes")->isDefault());

    // Cancel is asked for as default but is not in the YesNo set, so no button at all may be
    // marked.
    TShowMsgForm other;
    other.Prepare({MsgDefault::Cancel, "Chú ý", MsgType::Warning, MsgButtons::YesNo, "Chú ý"});
    for (const char* name : kButtonNames)
        EXPECT_FALSE(other.findChild<QPushButton*>(name)->isDefault()) << name;
}

TEST(MsgBox, IconsByDialogType) {
    ensureQtApp();
    TShowMsgForm form;
    auto* image = form.findChild<QLabel*>("cxImage1");
    for (const int type : {MsgType::Warning, MsgType::Error, MsgType::Information, MsgType::Confirmation}) {
        form.SetIcon(type);
        EXPECT_FALSE(image->pixmap().isNull()) << type;
    }
    // The loop above left an icon on the label, so an empty pixmap here proves that type 4 clears
    // the old icon and does not merely skip setting one.
    form.SetIcon(4);
    EXPECT_TRUE(image->pixmap().isNull());
}

TEST(MsgBox, FormGrowsWithTheTextAndCentresTheButtons) {
    ensureQtApp();
    TShowMsgForm shortText;
    shortText.Prepare({MsgDefault::Ok, "Đã thực hiện xong", MsgType::Information, MsgButtons::Ok, "Chú ý"});
    EXPECT_EQ(shortText.width(), 457);
    EXPECT_EQ(shortText.height(), 137);
    auto* row = shortText.findChild<QWidget*>("Panel4");
    EXPECT_EQ(row->width(), 11 + 11 + 63);
    // The row is expected to be 85 wide, so it starts at (457 - 85) / 2 = 186.
    EXPECT_EQ(row->x(), (457 - row->width()) / 2);

    TShowMsgForm wide;
    // The short first line makes sure that the width follows the longest line and not the first.
    wide.Prepare({MsgDefault::Ok, "Dòng ngắn\r" + QString("Một dòng rất dài không thể ngắt ").repeated(4),
                  MsgType::Warning, MsgButtons::Ok, "Chú ý"});
    EXPECT_GT(wide.width(), 457);
    // The longest line keeps room on both sides; one wider than the screen wraps inside it.
    TShowMsgForm roomy;
    const QString longest = QString("Một dòng khá dài ").repeated(3);
    roomy.Prepare({MsgDefault::Ok, "Dòng ngắn\r" + longest, MsgType::Warning, MsgButtons::Ok, "Chú ý"});
    const auto* message = roomy.findChild<QLabel*>("msg");
    // Measured with the label's own font, so the check holds whatever font the machine provides.
    EXPECT_GE(message->width(), QFontMetrics(message->font()).horizontalAdvance(longest) + 24);
    TShowMsgForm huge;
    // One line of 2000 characters with no line break in it, which can only stay within the screen
    // by wrapping at its spaces.
    huge.Prepare({MsgDefault::Ok, QString("chữ ").repeated(500), MsgType::Warning, MsgButtons::Ok, "Chú ý"});
    EXPECT_LE(huge.width(), huge.screen()->availableGeometry().width());

    TShowMsgForm tall;
    tall.Prepare({MsgDefault::Ok, QString("Dòng\r").repeated(12), MsgType::Warning, MsgButtons::Ok, "Chú ý"});
    EXPECT_GT(tall.height(), 137);
}

TEST(MsgBox, TextThatLooksLikeMarkupIsShownAsItIs) {
    ensureQtApp();
    TShowMsgForm form;
    form.Prepare({MsgDefault::Ok, "<Không có dữ liệu>", MsgType::Warning, MsgButtons::Ok, "Chú ý"});
    // A label that detects its format could take the angle brackets for a tag and drop the text.
    EXPECT_EQ(form.findChild<QLabel*>("msg")->textFormat(), Qt::PlainText);
}

TEST(MsgBox, AWorkerThreadsBoxIsAnsweredOnTheUserInterfaceThread) {
    ensureQtApp();
    MsgBoxRecorder recorder(MsgResult::Yes);
    int result = 0;
    std::thread worker(
        [&] { result = MsgBox(MsgDefault::No, "Tiếp tục?", MsgType::Confirmation, MsgButtons::YesNo); });
    // The worker's call is answered while this thread handles events, so joining before the
    // request has arrived would leave both threads waiting.
    while (recorder.requests.empty())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, MsgResult::Yes);
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].text, "Tiếp tục?");
    // The call above passes no caption, so this is the default one.
    EXPECT_EQ(recorder.requests[0].caption, "Chú ý");
    EXPECT_EQ(recorder.requests[0].defaultButton, MsgDefault::No);
}

} // namespace
