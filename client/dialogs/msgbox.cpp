#include "msgbox.h"

#include "tshowmsgform.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QThread>

namespace {

MsgBoxHandler& handler() {
    static MsgBoxHandler current;
    return current;
}

// The box belongs to the window the user is working in, so it stays above the form that raised it.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

int showOnUiThread(const MsgBoxRequest& request) {
    if (handler())
        return handler()(request);
    // The user goes on where he was: the box gives the focus back to the field it took it from.
    QPointer<QWidget> focus = QApplication::focusWidget();
    int result = MsgResult::None;
    {
        TShowMsgForm form(ownerWindow());
        form.Prepare(request);
        form.exec();
        result = form.mModalResult;
    }
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    return result;
}

} // namespace

int MsgBox(int defaultButton, const QString& text, int dialogType, int buttons, const QString& caption) {
    const MsgBoxRequest request{defaultButton, text, dialogType, buttons, caption};
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        int result = MsgResult::None;
        QMetaObject::invokeMethod(
            app, [&] { result = showOnUiThread(request); }, Qt::BlockingQueuedConnection);
        return result;
    }
    return showOnUiThread(request);
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler replacement) {
    return std::exchange(handler(), std::move(replacement));
}
