#pragma once
#include "tdmeditdialog.h"

class TWzCodeBoxLink;
class TWzLookup;

// Adds a ledger voucher (add only): number, name and date (in the working year, the data set's PNAM),
// copying name and date from the voucher the list stood on; the account box with its lookup LuMe is kept
// hidden.
class TDmCtgsEditOneForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmCtgsEditOneForm(TWzDataSetRef dataSet, TWzDataSetRef accounts, QWidget* parent = nullptr);
    static bool Run(TWzDataSetRef dataSet, TWzDataSetRef accounts, QWidget* parent);

    TWzLookup* LuMe;
    TWzCodeBoxLink* txtTkLink;

protected:
    void CheckBeforeSave() override;

private:
    // The two date checks, also run when the date box is left.
    void checkDate();
    QString workingYear() const;

    TWzDataSetRef dataSet_;
};
