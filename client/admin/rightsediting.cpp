/*
 * Lets the user tick rights in a form and saves the change. Edit fetches the rights held and the
 * items on offer, builds an in-memory table with a tick column, shows it in TQuyenForm and hands
 * the sets before and after to saveRights. The helpers convert between tables and ordered id sets.
 */
#include "rightsediting.h"

#include "tquyenform.h"
#include "tthdmdf.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"
#include "useradminclient.h"

#include <algorithm>
#include <iterator>

namespace {

FieldDef field(const char* name, ValueType type) {
    FieldDef def;
    def.name = name;
    def.type = type;
    return def;
}

// Fields may arrive in another type than Int; converting them lets ids from different queries be
// compared as numbers.
std::int64_t idValue(const Value& value) {
    return value.type() == ValueType::Int ? value.asInt() : value.convertTo(ValueType::Int).asInt();
}

// A null stays null instead of becoming a number, so an item without a parent keeps an empty PID.
Value optionalId(const Value& value) {
    if (value.isNull())
        return Value();
    return idValue(value);
}

} // namespace

// Gives each item one row, with ENABLED 1 when its id is in held and 0 otherwise: items 1, 2, 3
// with held {2} give 0, 1, 0. The rows are complete before the working set is closed and reloaded.
void RightsEditing::FillWorkingSet(TWzKbmMemTable& workingSet, const TWzKbmMemTable& items,
                                   const std::set<std::int64_t>& held) {
    const int idField = items.FieldIndex("ID");
    const int pidField = items.FieldIndex("PID");
    const int captionField = items.FieldIndex("CAPTION");
    std::vector<TWzKbmMemTable::RowValues> rows;
    rows.reserve(static_cast<std::size_t>(items.RecordCount()));
    for (int i = 0; i < items.RecordCount(); ++i) {
        const auto row = items.RowAt(i);
        const std::int64_t id = idValue(row[idField]);
        rows.push_back({id, optionalId(row[pidField]), Value(row[captionField].toText()),
                        Value(held.count(id) ? 1 : 0)});
    }
    workingSet.Close();
    workingSet.LoadRows({field("ID", ValueType::Int), field("PID", ValueType::Int),
                         field("CAPTION", ValueType::Text), field("ENABLED", ValueType::Int)},
                        std::move(rows));
}

std::set<std::int64_t> RightsEditing::TickedIds(TWzKbmMemTable& workingSet) {
    workingSet.CheckBrowseMode();
    const int idField = workingSet.FieldIndex("ID");
    const int enabledField = workingSet.FieldIndex("ENABLED");
    std::set<std::int64_t> ticked;
    for (int i = 0; i < workingSet.RecordCount(); ++i) {
        const auto row = workingSet.RowAt(i);
        // A null tick counts as not ticked and is tested first, before any conversion.
        if (!row[enabledField].isNull() && idValue(row[enabledField]) == 1)
            ticked.insert(idValue(row[idField]));
    }
    return ticked;
}

// Rows with a null id are skipped and duplicates collapse into one entry.
std::set<std::int64_t> RightsEditing::Ids(const TWzKbmMemTable& table, std::string_view idField) {
    const int field = table.FieldIndex(idField);
    std::set<std::int64_t> ids;
    for (int i = 0; i < table.RecordCount(); ++i)
        if (const Value& id = table.RowAt(i)[field]; !id.isNull())
            ids.insert(idValue(id));
    return ids;
}

bool RightsEditing::Edit(QWidget* parent, const RightsSubject& subject) {
    TTHDMDF& dm = THDMDF();
    TWzClientQuery& held = *subject.held;
    // Closed before its parameters change, then fetched for the current unit and this owner.
    held.Close();
    held.ParamByName("PMA_DV2").setValue(dm.M_MA_DV2.toStdString());
    held.ParamByName(subject.ownerParam).setValue(subject.owner.toStdString());
    held.Fetch();

    TWzClientQuery items(&dm.CnnPool);
    items.SetStatement(subject.items);
    items.Fetch();
    const std::set<std::int64_t> offered = Ids(items, "ID");
    std::set<std::int64_t> before;
    const std::set<std::int64_t> heldIds = Ids(held, subject.heldIdField);
    // Only rights on offer take part: held {1, 2, 9} and offered {1, 2, 3} give {1, 2}, so 9,
    // which the user cannot see, does not look like a right they unticked. The algorithm needs
    // sorted input, which std::set provides.
    std::set_intersection(heldIds.begin(), heldIds.end(), offered.begin(), offered.end(),
                          std::inserter(before, before.end()));

    // Declared before the form, so it outlives the form whose DataSource1 points to it.
    TWzKbmMemTable workingSet;
    FillWorkingSet(workingSet, items, before);
    TQuyenForm form(parent);
    form.setWindowTitle(subject.caption);
    form.DataSource1->SetDataSet(&workingSet);
    if (form.exec() != QDialog::Accepted)
        return false;

    UserAdminClient client(dm.CnnPool);
    // Receives both sets, so it can tell what was added and removed. When it returns false, held
    // keeps the rows fetched above.
    if (!client.saveRights(subject.kind, subject.owner.toStdString(), before, TickedIds(workingSet)))
        return false;
    // The caller owns this query, so it is fetched again to show the saved rights.
    held.Fetch();
    return true;
}
