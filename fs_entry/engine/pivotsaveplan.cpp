/*
 * Compares a pivot table's cells with the stored rows, lists what a save must change, and then
 * applies that list to the stored rows. Make only reads and remembers row numbers. ApplyTo goes
 * back to those numbers, so neither table may lose or reorder rows between the two calls. In
 * between, the caller obtains one new id for each entry of Inserts().
 */
#include "pivotsaveplan.h"

#include "lineamount.h"

#include "dataerror.h"
#include "twzkbmmemtable.h"

#include <unordered_map>

namespace {

std::string textOf(const Value& v) {
    return v.isNull() ? std::string() : v.toText();
}

// An empty cell and an empty stored amount are the same; any other pair compares as amounts.
bool sameAmount(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return LineAmount(a) == LineAmount(b);
}

} // namespace

PivotSavePlan PivotSavePlan::Make(const Pivot& pivot, const TWzKbmMemTable& table,
                                  const TWzKbmMemTable& stored) {
    const PivotSpec& spec = pivot.Spec();
    const int storedLine = stored.FieldIndex(spec.lineKey);
    const int storedColumn = stored.FieldIndex(spec.columnKey);
    std::vector<int> storedAmount;
    for (const auto& m : spec.measures)
        storedAmount.push_back(stored.FieldIndex(m.storedField));
    // The first stored row of each (line, column): the one the save keeps.
    std::unordered_map<std::string, int> storedOf;
    for (int s = 0; s < stored.RecordCount(); ++s) {
        const auto row = stored.RowAt(s);
        // The separator keeps apart pairs that would otherwise join to the same text, such as 12
        // with 3 and 1 with 23. The lookup further down must build its key in the same way.
        storedOf.emplace(textOf(row[storedLine]) + '\x1f' + textOf(row[storedColumn]), s);
    }
    const int lineKey = table.FieldIndex(spec.lineKey);
    std::vector<std::vector<int>> cells(pivot.Columns().size());
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (int m = 0; m < pivot.MeasureCount(); ++m)
            cells[c].push_back(table.FieldIndex(pivot.FieldName(static_cast<int>(c), m)));

    PivotSavePlan plan;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto line = table.RowAt(r);
        const std::string lineCode = textOf(line[lineKey]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!pivot.Ticked(static_cast<int>(c)))
                continue;
            const auto found = storedOf.find(lineCode + '\x1f' + pivot.Columns()[c].key);
            if (found == storedOf.end()) {
                plan.inserts_.push_back({-1, r, static_cast<int>(c)});
                continue;
            }
            const auto was = stored.RowAt(found->second);
            // One differing measure is enough to list the pair, once; ApplyTo then rewrites all of
            // its measures.
            for (std::size_t m = 0; m < storedAmount.size(); ++m)
                if (!sameAmount(line[cells[c][m]], was[storedAmount[m]])) {
                    plan.updates_.push_back({found->second, r, static_cast<int>(c)});
                    break;
                }
        }
    }
    return plan;
}

void PivotSavePlan::ApplyTo(TWzKbmMemTable& stored, const Pivot& pivot, const TWzKbmMemTable& table,
                            const std::vector<std::int64_t>& ids, const PivotRowKey& key) const {
    // The count is checked before the first edit, so a mismatch leaves the stored rows as they
    // were.
    if (ids.size() != inserts_.size())
        throw DataError("Số mã dòng mới không khớp số dòng cần thêm");
    // An empty plan may come from a pivot without columns, and then FieldName(0, 0) below would
    // have no column to name.
    if (Empty())
        return;
    const PivotSpec& spec = pivot.Spec();
    const int lineKey = table.FieldIndex(spec.lineKey);
    const int first = table.FieldIndex(pivot.FieldName(0, 0));
    std::vector<int> storedAmount;
    for (const auto& m : spec.measures)
        storedAmount.push_back(stored.FieldIndex(m.storedField));
    auto amounts = [&](const Pair& p) {
        const auto line = table.RowAt(p.line);
        for (int m = 0; m < pivot.MeasureCount(); ++m) {
            // The cells follow one another as the pivot laid them out.
            Value v = line[first + p.column * pivot.MeasureCount() + m];
            // An empty cell is stored as null and not as 0, because sameAmount would see a 0 as a
            // difference on the next save.
            stored.SetFieldValue(storedAmount[static_cast<std::size_t>(m)],
                                 v.isNull() ? Value() : Value(LineAmount(v)));
        }
    };
    stored.CheckBrowseMode();
    // Updates come before appends, while the rows still stand as Make numbered them. storedRow
    // counts from 0 and SetRecNo from 1.
    for (const auto& p : updates_) {
        stored.SetRecNo(p.storedRow + 1);
        stored.Edit();
        amounts(p);
        stored.Post();
    }
    for (std::size_t i = 0; i < inserts_.size(); ++i) {
        const Pair& p = inserts_[i];
        const std::string& code = pivot.Columns()[static_cast<std::size_t>(p.column)].key;
        stored.Append();
        stored.SetFieldValue("id", Value(ids[i]));
        stored.SetFieldValue("ma_dv2", Value(key.maDv2));
        stored.SetFieldValue("nam", Value(key.nam));
        stored.SetFieldValue("qui", Value(key.qui));
        stored.SetFieldValue("ma_dv", Value(key.maDv));
        // B01/BCQT keeps no report code: its table is of one report.
        if (stored.FindField("ma_bc") >= 0)
            stored.SetFieldValue("ma_bc", Value(key.maBc));
        if (!spec.secondKey.empty())
            stored.SetFieldValue(spec.secondKey, Value(key.second));
        // The line key is copied as a value and not through text, so an empty key stays as it is
        // in the table.
        stored.SetFieldValue(spec.lineKey, table.RowAt(p.line)[lineKey]);
        stored.SetFieldValue(spec.columnKey, Value(code));
        stored.SetFieldValue("loai", Value(code.substr(0, 3)));
        // Code 040041 gives loai 040 and khoan 041; code 040 gives loai 040 and an empty khoan.
        stored.SetFieldValue("khoan", Value(code.size() > 3 ? code.substr(code.size() - 3) : std::string()));
        amounts(p);
        stored.Post();
    }
}
