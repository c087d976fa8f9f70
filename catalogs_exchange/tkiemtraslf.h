#pragma once
#include "tbaseform.h"
#include "twzclientquery.h"

#include <functional>

class QPushButton;
class TWzGrid;
class TWzMemTableModel;

// The data check: "&Kiểm tra" lists every failed check of the working unit's subordinates' statements, the
// list goes to Excel, and either side of a failed check opens its statement editor on the faulty line unless
// the unit's statements came in through the import schema. The hooks stand for the server and the file
// dialog; by default they use the data module and the program's dialogs.
class TKiemTraSLF : public TBaseForm {
    Q_OBJECT
public:
    explicit TKiemTraSLF(QWidget* parent = nullptr);
    ~TKiemTraSLF() override;

    TWzClientQuery qdList;
    TWzMemTableModel* ds;
    TWzGrid* GrdBaseDm;
    QPushButton* cxButton1; // "Kết xuất ra Excel"
    QPushButton* cxButton2; // "Mở màn hình nhập vế phải"
    QPushButton* cxButton3; // "Mở màn hình nhập vế trái"

    // Opens qdList (all units of the working unit and year); false when it failed (already shown).
    std::function<bool(TWzClientQuery& list)> FetchList;
    // Rows of the unit in the report's import table, any year and consolidating unit.
    std::function<long long(const QString& reportCode, const QString& unit)> CountImported;
    // The file the export writes; empty when the user cancelled.
    std::function<QString()> AskFileName;

    // Captions, formats and hidden fields of an open list.
    void ShowColumns();
    void OpenSide(bool left);
    void ExportList();

protected:
    void btChapNhanClick() override;
};
