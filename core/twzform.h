#pragma once
#include "keyrules.h"

#include <QDialog>

class QKeyEvent;

// True when the key belongs to a grid: the widget is an item view, its viewport, or an editor (or a part
// of an editor) open in one of its cells.
bool IsInGridControl(const QWidget* widget);

// The window a new form belongs to: the given active window, unless it is minimised, hidden or disabled;
// null (the application) otherwise. A dialog opened from another modal dialog thus stays in front of it.
QWidget* OwnerWindowFor(QWidget* activeWindow);

// Common ground of the program's forms: a dialog owned by the window active when it is made (unless the
// caller names a parent), with key preview: FormKeyDown sees every key of the form's widgets before they
// do. Creation steps of a descendant belong in its constructor; FormShow runs on every show.
class TWzForm : public QDialog {
    Q_OBJECT
public:
    explicit TWzForm(QWidget* parent = nullptr);
    ~TWzForm() override;

protected:
    // A key pressed in any widget of the form, before that widget gets it. True swallows the key.
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual void FormShow();

    // Carries out a key decision that needs no navigator (closing is the caller's); true when it swallows.
    bool ApplyFocusMove(const FormKeyAction& action);
    // Where the focus is, for the key table.
    FocusPlace CurrentFocusPlace() const;
    // Moves the focus to the next (or previous) tab stop after the current key event has ended.
    void PostFocusMove(bool next);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsKeyEvent(QObject* watched) const;

    // The key press being previewed; the same event climbs the parents of the focused widget when it is not
    // taken, and must be previewed only once.
    const QEvent* previewed_ = nullptr;
};
