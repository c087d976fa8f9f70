/*
 * Lets the program wait without freezing its windows, and imitates key strokes by posting events
 * to the focused widget.
 */
#include "wzinput.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <array>
#include <utility>

void PauseWithMessages(int ms) {
    QEventLoop loop;
    // A negative time counts as zero; the quit is then still delivered through the running loop.
    QTimer::singleShot(qMax(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

void SimulateKeyPress(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    static constexpr std::array<std::pair<Qt::KeyboardModifier, Qt::Key>, 3> kModifierKeys = {{
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::AltModifier, Qt::Key_Alt},
    }};
    const auto post = [target](QEvent::Type type, int code, Qt::KeyboardModifiers held) {
        QCoreApplication::postEvent(target, new QKeyEvent(type, code, held));
    };
    // Holds the modifiers down so far, and every event carries it. Ctrl+Shift+A posts Ctrl, Shift
    // and A down, A up, then Shift up with Ctrl still held, and Ctrl up with none.
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : kModifierKeys) {
        if (modifiers.testFlag(modifier)) {
            held |= modifier;
            post(QEvent::KeyPress, modifierKey, held);
        }
    }
    post(QEvent::KeyPress, key, held);
    post(QEvent::KeyRelease, key, held);
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
        if (modifiers.testFlag(it->first)) {
            held &= ~it->first;
            post(QEvent::KeyRelease, it->second, held);
        }
    }
}
