/*
 * Checks TWait, which runs a step on a worker thread while the user-interface thread shows a modal
 * wait form and goes on handling events. Start1 returns after the step has ended, so steps can
 * capture the test's locals by reference. A running step looks at the form by sending a question
 * to the user-interface thread, and a recorder catches the messages that failures produce. The
 * wait form's own width and closing rules are tested on a form without a step.
 */
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "qtprinters.h"
#include "tfrmwzwait1.h"
#include "twait.h"

#include <QLabel>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// What the user-interface thread shows at the moment, asked from the worker.
struct Screen {
    // Stays empty when no modal window is up; waitText also stays empty when that window has no
    // lblContent label.
    QString modalWindow;
    QString waitText;
};

Screen screenSeenFromWorker() {
    Screen screen;
    // Widgets may only be touched on the user-interface thread, so the lambda runs there. The
    // blocking connection waits for it, which keeps the local screen alive and filled before it is
    // returned. Calling this from the user-interface thread itself would deadlock.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                screen.modalWindow = modal->objectName();
                if (auto* label = modal->findChild<QLabel*>("lblContent"))
                    screen.waitText = label->text();
            }
        },
        Qt::BlockingQueuedConnection);
    return screen;
}

TEST(TWait, FastStepReturnsAndLeavesNoFormBehind) {
    ensureQtApp();
    MsgBoxRecorder messages;
    bool ran = false;
    TWait wait("Đang thực hiện .....");
    EXPECT_TRUE(wait.Start1([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(messages.requests.empty());
}

TEST(TWait, SlowStepRunsOffTheUserInterfaceThreadBehindTheForm) {
    ensureQtApp();
    MsgBoxRecorder messages;
    Screen before;
    Screen after;
    bool onWorker = false;
    // Raised on the user-interface thread and read by the worker, hence atomic.
    std::atomic<int> timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(10);
    TWait wait("Đang thực hiện lấy số liệu...");
    EXPECT_TRUE(wait.Start1([&] {
        onWorker = QThread::currentThread() != qApp->thread();
        before = screenSeenFromWorker();
        // Slow until the user-interface thread has handled a few events meanwhile, however busy the machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // Ends at the sixth tick, which is what the check for more than 5 below needs. The
        // one-minute limit turns a blocked user-interface thread into a failed check instead of an
        // endless test.
        while (timerTicks <= 5 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Called from the worker; the label must carry the new text by the time the next question
        // is answered.
        wait.SetContent("Đang nhận báo cáo...");
        after = screenSeenFromWorker();
    }));
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(before.modalWindow, "FrmWzWait1");
    EXPECT_EQ(before.waitText, "Đang thực hiện lấy số liệu...");
    EXPECT_EQ(after.waitText, "Đang nhận báo cáo...");
    EXPECT_GT(timerTicks, 5) << "the user-interface thread kept handling events";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct FailureCase {
    const char* name;
    std::function<void()> step;
    QString message;
};

TEST(TWait, FailingStepIsShownOnceLoggedAndReportedAsFailure) {
    ensureQtApp();
    // The first step throws an exception with a text of its own, which must be shown. The second
    // throws an int, which carries no text, so the general message must appear.
    const std::vector<FailureCase> cases = {
        {"std::exception", [] { throw std::runtime_error("Mất kết nối tới máy chủ"); },
         "Mất kết nối tới máy chủ"},
        {"anything else", [] { throw 42; }, "Lỗi không xác định khi đang thực hiện."},
    };
    for (const FailureCase& c : cases) {
        // A new recorder for each case, so the count of one message below belongs to this step
        // alone.
        MsgBoxRecorder messages;
        TWait wait("Đang thực hiện .....");
        EXPECT_FALSE(wait.Start1(c.step)) << c.name;
        // Stops the test on a mismatch, because the lines below read element 0.
        ASSERT_EQ(messages.requests.size(), 1u) << c.name;
        EXPECT_EQ(messages.requests[0].text, c.message) << c.name;
        EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error) << c.name;
        EXPECT_EQ(messages.requests[0].buttons, MsgButtons::Ok) << c.name;
        EXPECT_EQ(messages.modalWindows[0], "FrmWzWait1") << "shown while the wait form is up: " << c.name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
    }
}

TEST(TWait, StepCanBeAskedToStop) {
    ensureQtApp();
    MsgBoxRecorder messages;
    // Fires inside the event loop that runs during Start1, about 100 ms into the step.
    QTimer::singleShot(100, [] { TWait::RequestTermination(); });
    bool stopped = false;
    TWait wait("Đang sao lưu...");
    // The request only sets a flag that the step has to poll. A step that notices it and returns
    // normally still counts as a success, so Start1 gives true.
    EXPECT_TRUE(wait.Start1([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!QThread::currentThread()->isInterruptionRequested() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopped = QThread::currentThread()->isInterruptionRequested();
    }));
    EXPECT_TRUE(stopped);
    TWait::RequestTermination(); // no wait runs: nothing happens
}

TEST(TFrmWzWait1, WidensOnlyForLongTexts) {
    ensureQtApp();
    TFrmWzWait1 form;
    EXPECT_EQ(form.content(), "Đang thực hiện...");
    form.FitWidthTo("Đang kết nối");
    // A short text leaves the form at 340; the long one below sets the width to its own length
    // plus 130.
    EXPECT_EQ(form.width(), 340);
    const QString longText = QString("Đang cập nhật cấu trúc cơ sở dữ liệu ").repeated(3);
    form.FitWidthTo(longText);
    EXPECT_EQ(form.width(),
              QFontMetrics(form.findChild<QLabel*>("lblContent")->font()).horizontalAdvance(longText) + 130);
    form.show();
    // Dismissing the form by key or by a close request must have no effect, or it could vanish
    // while a step is still running.
    form.reject(); // Esc
    form.close();
    EXPECT_TRUE(form.isVisible()) << "only the end of the work closes the wait form";
}

} // namespace
