/*
 * Checks typed codes against a catalogue and runs the pick list when one is needed. LookupValidate
 * tries LookupHolds first and calls TWzLookup::Execute only if LookupMatch::NeedsPopup says so.
 * Both work through the cursor of the shared table: a match or a choice leaves it on the row, and
 * a chosen code is read back from there.
 */
#include "twzlookup.h"

#include "dataerror.h"
#include "einvaliddataset.h"
#include "twzdblookupform.h"
#include "twzkbmmemtable.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

TWzKbmMemTable& requireDataSet(const TWzLookup& lookup) {
    if (!lookup.LookupDataSet)
        throw EInvalidDataset();
    return *lookup.LookupDataSet.table;
}

void requireField(const TWzKbmMemTable& table, const QString& name) {
    if (!name.isEmpty())
        table.FieldIndex(name.toStdString());
}

QString currentText(const TWzKbmMemTable& table, const QString& field) {
    return QString::fromStdString(table.FieldValue(field.toStdString()).toText());
}

// Exact, case-sensitive: the catalogue moves to the code's row when it holds it.
bool locateCode(TWzKbmMemTable& table, const QString& field, const QString& code) {
    try {
        return table.Locate(field.toStdString(), {Value(code.toStdString())});
    } catch (const DataError&) {
        // The same exception covers two cases. A field that does not exist is an error of the
        // caller and goes on up; otherwise the text simply is not found.
        if (table.FindField(field.toStdString()) < 0)
            throw;
        return false; // a text the field's type cannot hold is no code of it
    }
}

} // namespace

TWzLookup::TWzLookup(QObject* owner) : QObject(owner) {}

void TWzLookup::SetFindStyle(TWzFindStyle style) {
    findStyle_ = style;
    if (style == TWzFindStyle::fsNavigate)
        findMode_ = TWzFindMode::fmFirstPos;
}

void TWzLookup::SetFindMode(TWzFindMode mode) {
    // Navigation keeps fmFirstPos whichever setter is called last, because SetFindStyle forces it
    // as well.
    findMode_ = findStyle_ == TWzFindStyle::fsNavigate ? TWzFindMode::fmFirstPos : mode;
}

bool TWzLookup::Execute() {
    TWzKbmMemTable& table = requireDataSet(*this);
    OpenDataSet(LookupDataSet);
    requireField(table, SearchField);
    requireField(table, KeyField);

    // Taken before the form opens, so that a cancel can return to this record.
    const int startRecNo = table.RecNo();
    TWzDbLookupForm form(*this, QApplication::activeWindow());
    const bool chosen = form.exec() == QDialog::Accepted && form.ChosenRow() >= 0;
    FoundRow = chosen ? form.ChosenRow() : -1;
    // FoundRow counts from 0 and record numbers from 1, so row 4 becomes record 5.
    if (chosen)
        table.SetRecNo(FoundRow + 1);
    else if (table.Active() && table.RecNo() != startRecNo && startRecNo > 0)
        table.SetRecNo(startRecNo); // an add or edit from the pick list may have moved it
    // This runs after a cancel too, so luValue then comes from the record the cursor is back on.
    // An empty table gives an empty text.
    const QString searchField = SearchField.isEmpty() ? KeyField : SearchField;
    luValue = !searchField.isEmpty() && !table.IsEmpty() ? currentText(table, searchField) : QString();
    if (chosen && UpdateSearchEdit && SearchEdit) {
        const QString code = currentText(table, KeyField.isEmpty() ? searchField : KeyField);
        SearchEdit->setProperty("text", code);
        luValue = code;
    }
    return chosen;
}

bool LookupHolds(TWzLookup& Lookup, const QString& FieldName, const QString& Value) {
    TWzKbmMemTable& table = requireDataSet(Lookup);
    OpenDataSet(Lookup.LookupDataSet);
    return locateCode(table, FieldName, Value);
}

bool LookupValidate(TWzLookup& Lookup, bool ReadOnly, const QString& FieldName, QString& Value,
                    const QString& Caption, bool& Force, bool PopupWhenEmpty) {
    Lookup.DataReadOnly = ReadOnly;
    TWzKbmMemTable& table = requireDataSet(Lookup);
    // Force or a blank value skips the search, which also leaves the cursor where it is.
    const bool found = !Force && !Value.trimmed().isEmpty() && LookupHolds(Lookup, FieldName, Value);
    if (!LookupMatch::NeedsPopup(Force, Value, PopupWhenEmpty, found))
        return true;
    Lookup.SearchValue = Value;
    Lookup.FormCapTion = Caption;
    if (!Lookup.Execute()) {
        // A cancel clears the caller's Force and leaves Value as it was typed.
        Force = false;
        return false;
    }
    // Execute has put the cursor on the chosen row, so this reads the chosen code; without a
    // KeyField the searched field supplies it.
    Value = currentText(table, Lookup.KeyField.isEmpty() ? FieldName : Lookup.KeyField);
    return true;
}
