#pragma once
#include "ttickpickerform.h"

class QPushButton;
class TWzGrid;

// The picker of classifications (ds1, left) and top-level items (ds2, right) over the caller's data sets;
// "Chọn tất cả các mục" ticks every item. Ticking no item is accepted.
class TTHEMMUCForm : public TTickPickerForm {
    Q_OBJECT
public:
    explicit TTHEMMUCForm(QWidget* parent = nullptr);

    TWzMemTableModel* ds2;
    TWzGrid* GrdLK;
    TWzGrid* GrdMuc;
    QPushButton* cxButton1;

    // Ticks every item in one change of the grid, the current item staying current.
    void cxButton1Click();
};
