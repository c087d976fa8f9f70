#pragma once
#include "tdmeditdialog.h"

// Adds or edits a voucher type: code (letters and digits, at most 10) and name (in small letters).
class TDmCtEditOneForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmCtEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent = nullptr);
    static bool Run(TWzDataSetRef dataSet, int editMode, QWidget* parent);
};
