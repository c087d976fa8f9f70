/*
 * Maps a key press to a FormKeyAction without touching any widget; the form carries the action
 * out. Escape is decided first, then the navigator keys, then movement between fields, and a
 * default action means the form does nothing with the key.
 */
#include "keyrules.h"

namespace {

using Kind = FormKeyAction::Kind;

FormKeyAction navigatorKey(TWZNavigateBtn button) {
    return FormKeyAction{Kind::ClickNavigator, button, true, false};
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The navigator button a key clicks on a form of `kind`, if any.
bool navigatorButtonFor(FormKeyKind kind, int key, TWZNavigateBtn& button) {
    const bool catalogue = kind == FormKeyKind::Catalogue;
    switch (key) {
    case Qt::Key_PageUp:
        button = nbPrior;
        return true;
    case Qt::Key_PageDown:
        button = nbNext;
        return true;
    case Qt::Key_F2:
        button = nbPost;
        return true;
    case Qt::Key_F4:
        button = nbInsert;
        return true;
    case Qt::Key_F3:
        // On a list form the button is filled in but the result is false, so the caller ignores it
        // and F3 does nothing.
        button = nbEdit;
        return catalogue;
    case Qt::Key_F6:
        button = nbDelete;
        return catalogue;
    case Qt::Key_F7:
        button = nbNewItem;
        return catalogue;
    default:
        return false;
    }
}

} // namespace

FormKeyAction DecideFormKey(FormKeyKind kind, int key, Qt::KeyboardModifiers modifiers, FocusPlace focus) {
    // Drops the keypad flag, so Ctrl+Enter on the numeric keypad equals Qt::ControlModifier as
    // well.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape) {
        if (kind == FormKeyKind::Dialog)
            return FormKeyAction{Kind::Close, nbClose, true, true};
        // Sent even when nbClose is hidden or disabled, so Escape still leaves the form.
        return FormKeyAction{Kind::ClickNavigator, nbClose, false, false};
    }
    TWZNavigateBtn button = nbClose;
    if (kind != FormKeyKind::Dialog && navigatorButtonFor(kind, key, button))
        return navigatorKey(button);

    const bool forward = isEnter(key) || key == Qt::Key_Down;
    if ((!forward && key != Qt::Key_Up) || focus.inGrid)
        return {};
    // Ctrl+Enter is left to the focused control; with Shift added it moves on like plain Enter.
    if (kind == FormKeyKind::Catalogue && isEnter(key) && held == Qt::ControlModifier)
        return {};
    // The list form lets the focused control have the key as well; the other two swallow it.
    const bool consume = kind != FormKeyKind::List;
    if (isEnter(key) && focus.onButton)
        return FormKeyAction{Kind::ClickFocusedButton, nbClose, true, true};
    return FormKeyAction{forward ? Kind::NextControl : Kind::PreviousControl, nbClose, true, consume};
}
