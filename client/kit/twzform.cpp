/*
 * Gives a dialog key preview and a clean-up of unfinished edits. While the form is visible it
 * filters the events of the whole application, passes its own key presses to FormKeyDown, and
 * descendants carry out the resulting decision through ApplyFocusMove and ApplyNavigatorKey.
 * showEvent records which data sources are already being edited, and done cancels the other edits
 * unless the form was accepted.
 */
#include "twzform.h"

#include "tdbwznavigator.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

bool isItemView(const QWidget* w) {
    return qobject_cast<const QAbstractItemView*>(w) != nullptr;
}

bool isViewport(const QWidget* w) {
    return w && isItemView(w->parentWidget()) &&
           static_cast<const QAbstractItemView*>(w->parentWidget())->viewport() == w;
}

} // namespace

bool IsInGridControl(const QWidget* widget) {
    if (!widget)
        return false;
    if (isItemView(widget) || isViewport(widget))
        return true;
    // An editor is a child of the viewport, and a part of it, such as the line edit of a combo
    // box, lies one level deeper. The check stops at these two levels.
    const QWidget* parent = widget->parentWidget();
    return isViewport(parent) || (parent && isViewport(parent->parentWidget()));
}

QWidget* OwnerWindowFor(QWidget* activeWindow) {
    if (!activeWindow)
        return nullptr;
    QWidget* window = activeWindow->window();
    if (window->isMinimized() || !window->isVisible() || !window->isEnabled())
        return nullptr;
    return window;
}

TWzForm::TWzForm(QWidget* parent) : QDialog(parent ? parent : OwnerWindowFor(QApplication::activeWindow())) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
}

TWzForm::~TWzForm() {
    qApp->removeEventFilter(this);
}

bool TWzForm::FormKeyDown(QKeyEvent*) {
    return false;
}

void TWzForm::FormShow() {}

void TWzForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is made before FormShow runs, so an edit that FormShow begins counts as the form's
    // own and is cancelled with it.
    editingAtShow_.clear();
    for (TWzMemTableModel* source : findChildren<TWzMemTableModel*>())
        if (source->Editing())
            editingAtShow_.emplace_back(source);
    qApp->installEventFilter(this);
    RunUserAction([this] { FormShow(); });
}

void TWzForm::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TWzForm::done(int result) {
    if (result != QDialog::Accepted) {
        for (TWzMemTableModel* source : findChildren<TWzMemTableModel*>()) {
            // Not found in the list means the edit was begun after the form showed.
            const bool ownEdit =
                std::find(editingAtShow_.begin(), editingAtShow_.end(), source) == editingAtShow_.end();
            if (ownEdit && source->Editing())
                source->DataSet()->Cancel();
        }
    }
    QDialog::done(result);
}

bool TWzForm::ownsKeyEvent(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == this;
}

bool TWzForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        // The pointer is only compared, never followed. It has to be cleared between keys because
        // a later event can lie at the same address and would then pass for one already previewed.
        previewed_ = nullptr; // a new key is on its way
        break;
    case QEvent::KeyPress:
        // The filter sees keys for other windows as well, and those must pass untouched. Returning
        // true from here stops the key before its widget receives it.
        if (event != previewed_ && ownsKeyEvent(watched)) {
            previewed_ = event;
            return FormKeyDown(static_cast<QKeyEvent*>(event));
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

FocusPlace TWzForm::CurrentFocusPlace() const {
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window counts as no focus, so both answers are then false.
    if (focus && focus->window() != this)
        focus = nullptr;
    const bool button = qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus);
    return FocusPlace{IsInGridControl(focus), button};
}

bool TWzForm::ApplyFocusMove(const FormKeyAction& action) {
    switch (action.kind) {
    case FormKeyAction::Kind::NextControl:
        PostFocusMove(true);
        break;
    case FormKeyAction::Kind::PreviousControl:
        PostFocusMove(false);
        break;
    case FormKeyAction::Kind::ClickFocusedButton:
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
            button->click();
        break;
    default:
        return false;
    }
    return action.consume;
}

bool TWzForm::ApplyNavigatorKey(const FormKeyAction& action, TDBWZNavigator* navigator) {
    if (action.kind != FormKeyAction::Kind::ClickNavigator)
        return false;
    // A button that is not usable is not clicked, yet the key is still swallowed when the action
    // says consume.
    if (navigator && (!action.onlyWhenUsable || navigator->IsUsable(action.button)))
        RunUserAction([&] { navigator->BtnClick(action.button); });
    return action.consume;
}

void TWzForm::PostFocusMove(bool next) {
    // Queued, so the focus moves only once control is back in the event loop. With the form as
    // context, the call is dropped if the form is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}
