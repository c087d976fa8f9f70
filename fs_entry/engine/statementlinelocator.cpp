/*
 * Finds the 0-based row for a line code, moving away from lines marked K or carrying a congthuc;
 * an unknown code gives row 0.
 */
#include "statementlinelocator.h"

#include "twzkbmmemtable.h"

namespace {

int firstWith(const TWzKbmMemTable& table, std::string_view field, std::string_view value) {
    const int column = table.FindField(field);
    if (column < 0)
        return -1;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const Value& v = table.RowAt(r)[column];
        if (!v.isNull() && v.toText() == value)
            return r;
    }
    return -1;
}

bool computedOrFormula(const TWzKbmMemTable& table, int row) {
    auto line = table.RowAt(row);
    return line.value("chitiet").toText() == "K" || !line.value("congthuc").isNull();
}

} // namespace

int StatementLineLocator::find(const TWzKbmMemTable& table, std::string_view reportCode,
                               std::string_view lineCode) {
    if (reportCode == "B04TC") {
        int row = firstWith(table, "ma_ct", lineCode);
        // A failed second search leaves the cursor on the line the first one found.
        if (row >= 0 && computedOrFormula(table, row)) {
            int shorter = firstWith(table, "ma_ct", lineCode.substr(0, 3));
            if (shorter >= 0)
                row = shorter;
        }
        return row < 0 ? 0 : row;
    }
    int row = firstWith(table, "ma_hieu", lineCode);
    if (row < 0)
        return 0;
    // The search goes downwards only and stops at the last row, which is returned even when it is
    // computed itself.
    while (row < table.RecordCount() - 1 && computedOrFormula(table, row))
        ++row;
    return row;
}
