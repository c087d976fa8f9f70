/*
 * Checks the code in an edit box against a lookup when the user presses F5 or leaves the box. The
 * event filter decides when to check, and Validate() does the work inside RunUserAction(), so a
 * failing check leaves its result false and the focus goes back to the box. The checking_ flag
 * keeps the focus changes caused by the check itself from starting another one.
 */
#include "twzcodeboxlink.h"

#include "twzlookup.h"
#include "useraction.h"
#include "wztext.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TWzCodeBoxLink::TWzCodeBoxLink(QLineEdit* box, TWzLookup* lookup, QString fieldName, QString caption)
    : QObject(box), box_(box), lookup_(lookup), fieldName_(std::move(fieldName)),
      caption_(std::move(caption)) {
    box->installEventFilter(this);
}

bool TWzCodeBoxLink::Validate() {
    // With the box or lookup gone, or a check already running, there is nothing to hold the user
    // for, so the answer is true.
    if (!box_ || !lookup_ || checking_)
        return true;
    checking_ = true;
    bool ok = false;
    RunUserAction([&] {
        QString value = TrimText(box_->text());
        if (OnUnknownCode && !F5Press && !value.isEmpty() && !LookupHolds(*lookup_, fieldName_, value)) {
            OnUnknownCode(value);
            // Set after the handler returns: if the handler throws, the result stays false and the
            // box gets the focus back.
            ok = true;
            return;
        }
        ok = LookupValidate(*lookup_, true, fieldName_, value, caption_, F5Press, PopupWhenEmpty);
        if (ok) {
            // The text is replaced before OnAccepted runs, so a handler that reads the box finds
            // the accepted code.
            box_->setText(value);
            if (OnAccepted)
                OnAccepted(value);
        }
    });
    F5Press = false;
    checking_ = false;
    if (!ok && box_)
        box_->setFocus();
    return ok;
}

bool TWzCodeBoxLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        F5Press = true;
        Validate();
        return true;
    }
    if (event->type() == QEvent::FocusOut && ValidateOnExit && !checking_) {
        // Leaving for another window (the pick list itself, a message box) is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Queued, because the focus is still on its way to another widget; the check may open a
        // window or call setFocus(), which must wait until that move is over.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, &TWzCodeBoxLink::Validate, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
