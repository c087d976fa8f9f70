#pragma once
#include "twzform.h"

class QFrame;
class TDBWZNavigator;
class TWzGrid;
class TWzGridView;
class TWzMemTableModel;

// The list form: a grid over SrcDm and the navigator bar DBWZNavigator1 below it. Descendants point SrcDm
// at their data set (SrcDm->SetDataSet) and bind the navigator buttons they handle. PgUp, PgDn, F2 and F4
// click the navigator's Prior, Next, Post and Insert (when shown and enabled); Esc clicks Close, which
// closes the form without a question (an unposted edit is cancelled as the form ends).
class TBaseDmForm : public TWzForm {
    Q_OBJECT
public:
    explicit TBaseDmForm(QWidget* parent = nullptr);

    QFrame* Panel1;
    QWidget* Panel2;
    TDBWZNavigator* DBWZNavigator1;
    QWidget* pnl2;
    TWzGrid* GrdBaseDm;
    TWzGridView* GrdBaseDmView;
    TWzMemTableModel* SrcDm;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    // The navigator's Close: closes the form.
    virtual void DBWZNavigator1BtnClose();
};
