/*
 * Checks a pause that lets events through and simulated key strokes that go to the focused widget.
 * A key test therefore shows and focuses its window first, sends the key, and processes events
 * before reading the outcome.
 */
#include "qtapp.h"
#include "wzinput.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps every key event it receives.
class KeyRecorder : public QWidget {
public:
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Lets a whole recorded sequence be compared with the expected one in a single step.
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back({event->type(), event->key(), event->modifiers()});
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        keys.push_back({event->type(), event->key(), event->modifiers()});
    }
};

void focusWindow(QWidget& widget) {
    widget.show();
    // Focus takes effect only in an active window, and activation arrives through events, so they
    // are processed before returning. The tests then confirm the focus themselves.
    widget.activateWindow();
    widget.setFocus();
    QApplication::processEvents();
}

TEST(WzInput, PauseWithMessagesKeepsEventsFlowing) {
    ensureQtApp();
    bool fired = false;
    // Due at 20 ms, well within the 120 ms pause, so it can only have fired if the pause handled
    // events.
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    PauseWithMessages(120);
    // Allows for a timer that fires up to 5 ms early.
    EXPECT_GE(clock.elapsed(), 115);
    EXPECT_TRUE(fired);
}

TEST(WzInput, SimulateKeyPressMovesTheFocusedList) {
    ensureQtApp();
    QListWidget list;
    list.addItems({"Tài sản", "-", "Nguồn vốn"});
    list.setCurrentRow(0);
    focusWindow(list);
    ASSERT_EQ(QApplication::focusWidget(), &list);
    SimulateKeyPress(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(WzInput, SimulateKeyPressWrapsTheKeyInItsModifiers) {
    ensureQtApp();
    KeyRecorder recorder;
    focusWindow(recorder);
    ASSERT_EQ(QApplication::focusWidget(), &recorder);
    SimulateKeyPress(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    // Qt reports on a modifier key's own event the state before it, as the keyboard does.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    // Modifiers go down before the key and come up after it in reverse order: Control, Shift, A,
    // then A, Shift, Control.
    const std::vector<KeyRecorder::Key> expected = {
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier},
        {QEvent::KeyPress, Qt::Key_A, both},
        {QEvent::KeyRelease, Qt::Key_A, both},
        {QEvent::KeyRelease, Qt::Key_Shift, both},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier},
    };
    EXPECT_TRUE(recorder.keys == expected);
}

} // namespace
