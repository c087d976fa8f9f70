#pragma once
#include "tdmeditdialog.h"

#include <memory>

class QComboBox;
class TWzClientQuery;
class TWzCodeBoxLink;
class TWzKbmMemTable;
class TWzLookup;

// Adds or edits a payee with its treasury and bank accounts (type 10): the payee fields, where the account
// is held (TAI: 0 treasury, 1 bank) with the treasury and bank codes (F5 opens their lists), budget codes
// and the decision or contract behind the payment. With an account number, the place and its code are
// required, and the code of the other place is cleared on save.
class TDmDtttEditTwoForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmDtttEditTwoForm(TWzDataSetRef dataSet, int editMode, QWidget* parent = nullptr);
    ~TDmDtttEditTwoForm() override;
    static bool Run(TWzDataSetRef dataSet, int editMode, QWidget* parent);

    std::unique_ptr<TWzClientQuery> qDmKhoBac;
    std::unique_ptr<TWzClientQuery> qDmNganHang;
    std::unique_ptr<TWzKbmMemTable> qGuiTai;
    TWzLookup* luDmKhoBac;
    TWzLookup* luDmnganhang;
    QComboBox* cboTai;

protected:
    void CheckBeforeSave() override;

private:
    void cboTaiClick();
    TWzCodeBoxLink* accountLookup(const char* field, TWzLookup* lookup);
};
