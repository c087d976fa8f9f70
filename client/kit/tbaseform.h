#pragma once
#include "twzform.h"

class QFrame;
class QPushButton;

// The base dialog of the program (log-on, launchers, editors, choosers): a bottom bar with the accept
// button "&Chấp nhận" (btChapNhan) and the exit button "&Quay ra" (btHuyBo), Esc to leave, Enter or Down
// to the next field and Up to the previous one except inside a grid. Descendants put their controls into
// ClientArea() and override the handlers they need; the exit button closes (the dialog ends rejected).
class TBaseForm : public TWzForm {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);

    // The area above the bottom bar; it has no layout until a descendant gives it one.
    QWidget* ClientArea() const { return clientArea_; }

    QFrame* Panel1;  // bottom bar
    QWidget* Panel2; // right part of the bar, holding the two buttons
    QPushButton* btChapNhan;
    QPushButton* btHuyBo;

protected:
    // The accept button's action; the base does nothing.
    virtual void btChapNhanClick();
    // The exit button's action; the base closes the form.
    virtual void btHuyBoClick();
    // The dialog key rule; a descendant that handles keys of its own calls it for the rest.
    bool FormKeyDown(QKeyEvent* event) override;

    // Enter (either key, no modifier) pressed while `field` has the focus: the dialog's last field, where
    // Enter accepts instead of moving on.
    static bool PressesEnterIn(const QKeyEvent* event, const QWidget* field);

private:
    QWidget* clientArea_;
};
