#pragma once
#include "qtapp.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Shows a window and makes it the active one, as a user's click would, so that focus and keys work.
inline void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window, 1000);
    QCoreApplication::processEvents();
}

// Presses key on the focused widget of window (as the keyboard does) and lets queued focus moves happen.
inline void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window.window())
        target = window.focusWidget();
    QTest::keyClick(target ? target : &window, key, modifiers);
    QCoreApplication::processEvents();
}

// Lets queued work (posted events, zero-time timers and what they post in turn) run to its end. A fixed wait
// is not enough on a busy machine: the process may get one turn in it, and a chain of queued steps needs
// several.
inline void settle() {
    for (int turn = 0; turn < 50; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Runs action once the next modal window is up (on the user-interface thread); for tests that start
// something modal. The returned poll ends itself after the action; delete it when no window came.
inline QTimer* whenModalShows(std::function<void(QWidget&)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->deleteLater();
        action(*modal);
    });
    poll->start(10);
    return poll;
}
