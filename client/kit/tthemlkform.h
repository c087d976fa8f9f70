#pragma once
#include "ttickpickerform.h"

class TWzGrid;

// The picker of budget classifications over the caller's data set (ds1).
class TTHEMLKForm : public TTickPickerForm {
    Q_OBJECT
public:
    explicit TTHEMLKForm(QWidget* parent = nullptr);

    TWzGrid* GrdBaseDm;
};
