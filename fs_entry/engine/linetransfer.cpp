/*
 * Matches fetched rows to lines by their key fields and gathers the resulting amounts in a map by
 * line and field. A second pass compares that map with the table and edits only the lines that
 * differ. When nothing was fetched, the lines are filled from their own columns as the spec's
 * fallback says. Amounts are read from the stored cells throughout the first pass, so no target
 * sees another's new value.
 */
#include "linetransfer.h"

#include "lineamount.h"

#include "dataerror.h"
#include "twzkbmmemtable.h"

#include <map>

namespace {

std::string textOf(const Value& v) {
    return v.isNull() ? std::string() : v.toText();
}

// The first line (in table order) whose keys equal the row's, whole codes; -1 when none, or when a key of
// the row is empty.
int lineOf(const TWzKbmMemTable& lines, const std::vector<int>& lineKeys,
           const std::vector<std::string>& keys) {
    // Empty cells read as empty text, so without this test a row lacking a key could match a line
    // that lacks it too.
    for (const auto& k : keys)
        if (k.empty())
            return -1;
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const auto line = lines.RowAt(r);
        bool all = true;
        for (std::size_t k = 0; k < keys.size() && all; ++k) {
            all = textOf(line[lineKeys[k]]) == keys[k];
        }
        if (all)
            return r;
    }
    return -1;
}

} // namespace

int LineTransfer::run(TWzKbmMemTable& lines, const TWzKbmMemTable& rows, const TransferSpec& spec) {
    lines.CheckBrowseMode();
    // The loop below pairs the two lists by index and takes its length from the line keys, so
    // unequal lists must stop here.
    if (spec.lineKeys.size() != spec.rowKeys.size())
        throw DataError("Khóa dòng và khóa số chuyển không cùng số trường");
    // Every amount is worked out before the first is written: a fault leaves the lines as they were.
    std::map<int, std::map<int, Decimal>> wanted; // line → field → amount
    int placed = 0;
    // The fallback fills each line but leaves `placed` at 0, since no fetched row found a line.
    if (rows.RecordCount() == 0) {
        for (int r = 0; r < lines.RecordCount(); ++r)
            for (const auto& [target, source] : spec.whenEmpty)
                wanted[r][lines.FieldIndex(target)] = LineAmount(lines.RowAt(r).value(source));
    } else {
        std::vector<int> lineKeys, rowKeys;
        for (std::size_t k = 0; k < spec.lineKeys.size(); ++k) {
            lineKeys.push_back(lines.FieldIndex(spec.lineKeys[k]));
            rowKeys.push_back(rows.FieldIndex(spec.rowKeys[k]));
        }
        for (int f = 0; f < rows.RecordCount(); ++f) {
            const auto row = rows.RowAt(f);
            std::vector<std::string> keys;
            for (int k : rowKeys)
                keys.push_back(textOf(row[k]));
            const int target = lineOf(lines, lineKeys, keys);
            if (target < 0)
                continue;
            ++placed;
            const auto line = lines.RowAt(target);
            for (const auto& t : spec.targets) {
                Decimal want = LineAmount(row.value(t.source));
                if (!t.plusOwn.empty())
                    want += LineAmount(line.value(t.plusOwn));
                // Assigned, not added up: if rows of 30 and 50 hit the same line and its own
                // amount is 100, the later one leaves 150, and both count as placed.
                wanted[target][lines.FieldIndex(t.target)] = want;
            }
        }
    }
    for (const auto& [r, fields] : wanted) {
        const auto line = lines.RowAt(r);
        std::vector<std::pair<int, Decimal>> writes;
        for (const auto& [field, want] : fields)
            if (line[field].isNull() || LineAmount(line[field]) != want)
                writes.emplace_back(field, want);
        if (writes.empty())
            continue;
        lines.SetRecNo(r + 1);
        lines.Edit();
        for (const auto& [field, want] : writes)
            lines.SetFieldValue(field, Value(want));
        lines.Post();
    }
    lines.First();
    return placed;
}
