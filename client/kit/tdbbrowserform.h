#pragma once
#include "twzform.h"

class QFrame;
class QPushButton;
class TWzGrid;
class TWzGridView;
class TWzMemTableModel;

// The data viewer's dialog: the grid Grd over Src (filter row, cells editable, no rows added or removed)
// and "&Quay ra" (cxButton1), which keeps the edits and ends the dialog accepted.
class TDbBrowserForm : public TWzForm {
    Q_OBJECT
public:
    explicit TDbBrowserForm(QWidget* parent = nullptr);

    TWzMemTableModel* Src;
    TWzGrid* Grd;
    TWzGridView* GrdDBTableView1;
    QFrame* Panel1;
    QWidget* Panel2;
    QPushButton* cxButton1;

private:
    void cxButton1Click();
};
