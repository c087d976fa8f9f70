/*
 * Finds or sets ticks by scanning rows by index, moving the table's cursor only to rows it acts
 * on.
 */
#include "tickedrows.h"

#include "twzkbmmemtable.h"

namespace {

bool ticked(const Value& v) {
    // Null counts as not ticked.
    return !v.isNull() && v.toText() == "1";
}

} // namespace

bool TickedRows::FindFirstTicked(TWzKbmMemTable& table) {
    table.CheckBrowseMode();
    const int field = table.FieldIndex(kField);
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (ticked(table.RowAt(row)[field])) {
            // Record numbers start at 1, so row 0 is record 1.
            table.SetRecNo(row + 1);
            return true;
        }
    }
    table.First();
    return false;
}

void TickedRows::TickAll(TWzKbmMemTable& table) {
    table.CheckBrowseMode();
    const int field = table.FieldIndex(kField);
    const int current = table.RecNo();
    for (int row = 0; row < table.RecordCount(); ++row) {
        // Rows already ticked are not posted again.
        if (ticked(table.RowAt(row)[field]))
            continue;
        table.SetRecNo(row + 1);
        table.Edit();
        table.SetFieldValue(field, Value(std::int64_t{1}));
        table.Post();
    }
    if (current > 0)
        table.SetRecNo(current);
}
