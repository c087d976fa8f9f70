#pragma once
#include "lookupmatch.h"
#include "twzdatasetref.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The companion of a code box: a catalogue data set (LookupDataSet) in which typed codes are checked
// (LookupValidate) and from which the pick list (Execute) lets the user choose a row. After a pick the
// catalogue stands on the chosen row; otherwise the pick list leaves the catalogue's filter and position
// as they were (it filters in its own view). User-interface thread only; the data sets are not owned.
class TWzLookup : public QObject {
    Q_OBJECT
public:
    // Editmode 1 adds, 2 edits.
    using TDoEDitEvent = std::function<void(int editMode)>;

    explicit TWzLookup(QObject* owner = nullptr);

    TWzDataSetRef LookupDataSet;
    QString KeyField;         // the field whose value a pick returns
    QString SearchField;      // the field searched first, and through which the chosen row is found again
    QString SearchValue;      // the text the pick list starts with
    QString FormCapTion;      // caption of the pick list
    QString lblSearchCation;  // appended to "Tìm " on the search label
    bool AutoSelect = true;   // the search box selects its text; otherwise the caret goes after it
    bool DataReadOnly = true; // no adding or editing from the pick list
    int LookupType = 0;       // which add/edit dialog the pick list's F4/F3 open (11: OnDoEdit)
    TDoEDitEvent OnDoEdit;
    QPointer<QWidget> SearchEdit; // receives the chosen code on OK when UpdateSearchEdit is set
    bool UpdateSearchEdit = false;
    TWzDataSetRef NtnDataSet;  // groups, for the type-1 dialog
    TWzDataSetRef LuLuDataSet; // parent items, for the type-1 and type-5 dialogs
    QString DMSTT_ME;          // type 1: when not blank, parent items are offered
    int Loai_nh = 0;           // type 1: kind of group catalogue (1 shows DVT, 3 NHOM_TN)
    QString DMTEN_RG;          // type 1: name of the catalogue, in the dialog's labels
    QString DMTEN_RGME;        // type 1: name of its parent
    QString luValue;           // SearchField value of the row current when the pick list closed
    int FoundRow = -1;         // the chosen row (0-based), -1 after a cancel

    // Navigate style forces first-position matching.
    void SetFindStyle(TWzFindStyle style);
    TWzFindStyle FindStyle() const { return findStyle_; }
    void SetFindMode(TWzFindMode mode);
    TWzFindMode FindMode() const { return findMode_; }

    // Shows the pick list; true when the user chose a row (the catalogue then stands on it). Raises
    // EInvalidDataset without a data set, DataError for a SearchField or KeyField the data set lacks.
    bool Execute();

private:
    TWzFindStyle findStyle_ = TWzFindStyle::fsFilter;
    TWzFindMode findMode_ = TWzFindMode::fmAnyPos;
};

// Whether FieldName of the catalogue holds Value exactly (letter case counts); the catalogue then stands on
// its row.
bool LookupHolds(TWzLookup& Lookup, const QString& FieldName, const QString& Value);

// Checks the code a user typed in a box. Without Force, a blank value passes unless PopupWhenEmpty is set,
// and a code that FieldName of the catalogue holds exactly (letter case counts) passes with the catalogue on
// its row. Otherwise, or with Force (F5), the pick list opens with Value as search text and Caption as
// caption: a pick puts the chosen row's key into Value and passes; a cancel clears Force and fails.
bool LookupValidate(TWzLookup& Lookup, bool ReadOnly, const QString& FieldName, QString& Value,
                    const QString& Caption, bool& Force, bool PopupWhenEmpty);
