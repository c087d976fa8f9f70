#pragma once
#include "keyrules.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QKeyEvent;
class TDBWZNavigator;
class TWzMemTableModel;

// True when the key belongs to a grid: the widget is an item view, its viewport, or an editor (or a part
// of an editor) open in one of its cells.
bool IsInGridControl(const QWidget* widget);

// The window a new form belongs to: the given active window, unless it is minimised, hidden or disabled;
// null (the application) otherwise. A dialog opened from another modal dialog thus stays in front of it.
QWidget* OwnerWindowFor(QWidget* activeWindow);

// Common ground of the program's forms: a dialog owned by the window active when it is made (unless the
// caller names a parent), with key preview: FormKeyDown sees every key of the form's widgets before they
// do. Creation steps of a descendant belong in its constructor; FormShow runs on every show.
// A form that ends other than accepted (Esc, exit button, close box) cancels the edits that were begun
// while it showed on the data sources it owns (TWzMemTableModel children), so that no half-done row is
// left in a data set that other forms share.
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
    // Clicks the navigator button of a key decision when the table allows it; false for other decisions.
    bool ApplyNavigatorKey(const FormKeyAction& action, TDBWZNavigator* navigator);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsKeyEvent(QObject* watched) const;

    // The key press being previewed; the same event climbs the parents of the focused widget when it is not
    // taken, and must be previewed only once.
    const QEvent* previewed_ = nullptr;
    // Sources already being edited when the form showed: their edits are not the form's to cancel.
    std::vector<QPointer<TWzMemTableModel>> editingAtShow_;
};
