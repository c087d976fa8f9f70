#pragma once
#include "cataloguedescriptor.h"
#include "tbaseeditform.h"

#include <map>

class QDataWidgetMapper;
class QLineEdit;
class TTHDMDF;
class TWzClientQuery;
class TWzCodeBoxLink;
class TWzLookup;
class Value;

// The one catalogue editor: a record of one of the data module's shared catalogue queries in data-bound
// boxes, driven by the navigator (Insert, Edit, Delete, Post, List, moves, Close). Everything that sets one
// catalogue apart comes from its descriptor. Opening reopens the catalogue (and its lookup sources), so the
// form shows the database as it is; the caller shows it modally. A refused write keeps the record being
// edited and shows the server's text; leaving the form then (Thoát, Esc, the close box) drops that record
// without asking to save it again, unless the user changed it since. Typing into a box starts the edit, as
// Sửa does. Closing never leaves a row pending in the shared catalogue. Errors of the data module's queries
// leave the constructor.
class TCatalogueEditForm : public TbaseEditForm {
    Q_OBJECT
public:
    TCatalogueEditForm(const CatalogueDescriptor& descriptor, QWidget* parent = nullptr);

    // The box of a field ("txt" + field as object name); null when the form has none.
    QWidget* Box(const QString& field) const;
    // The read-only name beside the unit's block code.
    QLineEdit* BlockName() const { return blockName_; }
    const CatalogueDescriptor& Descriptor() const { return descriptor_; }

    bool F5Press = false;
    int LastKeyPress = 0; // the Qt key last seen; Qt::Key_Up when the user moves backwards

    void EnableEdits(bool enabled);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DBWZNavigator1BtnClose() override;

private:
    void buildBoxes();
    void bindLookups();
    void DBWZNavigator1BtnInsert();
    void DBWZNavigator1BtnEdit();
    void DBWZNavigator1BtnDelete();
    void DBWZNavigator1BtnList();
    void DBWZNavigator1BtnPost();
    void DBWZNavigator1AfterAction(TWZNavigateBtn button);
    // Sends the catalogue's pending rows; on refusal the message is shown and the action ends.
    void resolve(bool deleting);
    void setField(const char* field, const Value& value);
    // A key typed into a box of a record being browsed.
    void startEditByTyping();
    void focusBox(const QString& field);
    void focusPost();
    void showBlockName();
    void reopenParents();
    // Leaving the unit code box with a code the national list lacks: said once, no pick list.
    void unknownUnitCode(const char* field, QLineEdit* box, const QString& code);
    // A unit being added whose code the national list lacks is created with its national row.
    bool addsNewNationalUnit();
    void createSubordinate();

    const CatalogueDescriptor& descriptor_;
    TTHDMDF& dm_;
    TWzClientQuery& query_;
    QDataWidgetMapper* mapper_ = nullptr;
    std::map<QString, QWidget*> boxes_;
    QLineEdit* blockName_ = nullptr;
    TWzLookup* nationalUnits_ = nullptr; // the unit code's lookup in the national list
    QString codeOnEntry_;                // the unit code when its box was entered
    QString announcedCode_;              // the new code the user was told of
    bool refused_ = false;               // the server refused the record as it stands
};

// The nine catalogue forms, each the one editor over its descriptor.
template <const CatalogueDescriptor& (*Describe)()> class TCatalogueForm : public TCatalogueEditForm {
public:
    explicit TCatalogueForm(QWidget* parent = nullptr) : TCatalogueEditForm(Describe(), parent) {}
};
using TDMDVForm = TCatalogueForm<&CatalogueDescriptor::Units>;
using TDMHDSNForm = TCatalogueForm<&CatalogueDescriptor::Activities>;
using TDMNKPForm = TCatalogueForm<&CatalogueDescriptor::FundingSources>;
using TDMNVForm = TCatalogueForm<&CatalogueDescriptor::CapitalSources>;
using TDMLKForm = TCatalogueForm<&CatalogueDescriptor::Classifications>;
using TDMKHOIForm = TCatalogueForm<&CatalogueDescriptor::Blocks>;
using TDMTKForm = TCatalogueForm<&CatalogueDescriptor::Accounts>;
using TDMMUCCHIFORM = TCatalogueForm<&CatalogueDescriptor::ExpenseItems>;
using TDMMUCTHUFORM = TCatalogueForm<&CatalogueDescriptor::RevenueItems>;
