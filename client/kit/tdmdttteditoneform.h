#pragma once
#include "tdmeditdialog.h"

// Adds or edits a payee: code, name, address, account and identity fields, "Là TK ngân hàng" (set for a
// new payee and for one that has no value yet).
class TDmDtttEditOneForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmDtttEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent = nullptr);
    static bool Run(TWzDataSetRef dataSet, int editMode, QWidget* parent);
};

// The captions of the payee dialogs.
QString PayeeCaption(int editMode);
