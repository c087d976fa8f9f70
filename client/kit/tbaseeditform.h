#pragma once
#include "twzform.h"

class QFrame;
class TDBWZNavigator;
class TWzMemTableModel;

// The catalogue edit form: the descendant's data-aware boxes in ClientArea() over dsedit2, and the navigator
// bar DBWZNavigator1 at the bottom. PgUp, PgDn, F2, F3, F4, F6 and F7 click the navigator's Prior, Next,
// Post, Edit, Insert, Delete and NewItem (when shown and enabled); Esc and the navigator's Close ask
// "Có ghi lại không?" while a row is being edited: Yes saves and closes, No closes and drops the unposted
// edit, Cancel stays.
class TbaseEditForm : public TWzForm {
    Q_OBJECT
public:
    explicit TbaseEditForm(QWidget* parent = nullptr);

    QWidget* ClientArea() const { return clientArea_; }

    QFrame* pnl1;
    QWidget* pnl2;
    TDBWZNavigator* DBWZNavigator1;
    QWidget* pnlnavpnl3;
    TWzMemTableModel* dsedit2;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    // Esc has had its answer from the navigator's Close; the dialog must not close on it as well.
    void keyPressEvent(QKeyEvent* event) override;
    // The navigator's Close, with the save question.
    virtual void DBWZNavigator1BtnClose();

private:
    QWidget* clientArea_;
};
