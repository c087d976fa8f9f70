#pragma once
#include "tdmeditdialog.h"

// Adds or edits a currency: code (at most 3), name and the twelve monthly exchange rates.
class TDmTteEditOneForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmTteEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent = nullptr);
    // Prepares, shows and ends the dialog; true when it saved.
    static bool Run(TWzDataSetRef dataSet, int editMode, QWidget* parent);
};
