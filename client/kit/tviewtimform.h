#pragma once
#include "tbaseform.h"

class TWzGrid;
class TWzGridView;
class TWzMemTableModel;

// The list window: a read-only grid Grd1 over dsSrc1 with a find panel ("Nhập vào đây để tìm kiếm") and a
// filter row, and a second grid Grd2 over dsSrc2 below it; "&Quay ra" or Esc leave. It shows maximised.
// The caller points dsSrc1 at one of its own data sets (hiding Grd2 when it has one list), runs exec() and
// afterwards reads its data set's current row, which follows the row focused in Grd1.
class TViewTimForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TViewTimForm(QWidget* parent = nullptr);

    TWzGrid* Grd1;
    TWzGridView* GrdView1;
    TWzMemTableModel* dsSrc1;
    TWzGrid* Grd2;
    TWzGridView* GrdView2;
    TWzMemTableModel* dsSrc2;
};
