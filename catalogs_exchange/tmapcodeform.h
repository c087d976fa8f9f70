#pragma once
#include "mapdescriptor.h"
#include "tbaseform.h"

class TWzGrid;
class TWzGridView;
class TWzLookup;
class TWzMemTableModel;

// The code-map dialog: a grid over the caller's map set (ds1) whose one editable column, the standard code,
// is typed in upper case and checked against the caller's standard catalogue (the lookup's LookupDataSet);
// an accepted code is posted and the next row comes up. "&Chấp nhận" ends accepted only when every row has
// a standard code. The dialog writes nothing to the database: its caller resolves the set after an OK.
class TMapCodeForm : public TBaseForm {
    Q_OBJECT
public:
    TMapCodeForm(const MapDescriptor& descriptor, QWidget* parent = nullptr);

    TWzMemTableModel* ds1;
    TWzLookup* Lookup; // luLK or luData
    TWzGrid* GrdBaseDm;
    TWzGridView* GrdBaseDmView;
    bool F5Press = false;

    // Checks a typed code as leaving its cell or Enter does; true with the catalogue's code in `value`.
    bool ValidateCode(QString& value);
    // Puts an accepted code into the current row, posts it and goes on to the next row.
    void PostCode(int row, const QString& code);

protected:
    void btChapNhanClick() override;

private:
    void applyColumns();
    int codeColumn() const;

    const MapDescriptor& descriptor_;
};

template <const MapDescriptor& (*Describe)()> class TMapForm : public TMapCodeForm {
public:
    explicit TMapForm(QWidget* parent = nullptr) : TMapCodeForm(Describe(), parent) {}
};
using TMAPLKForm = TMapForm<&MapDescriptor::Classifications>;
using TMAPMUCForm = TMapForm<&MapDescriptor::ExpenseItems>;
using TMAPTKForm = TMapForm<&MapDescriptor::Accounts>;
