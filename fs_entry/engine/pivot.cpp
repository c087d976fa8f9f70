/*
 * Lays out a memory table with one row per line and one decimal cell per column and measure, fills
 * it from stored rows, and later sums, copies or overwrites those cells. Load sets the layout that
 * the methods reading cells depend on: cells follow the line fields without gaps, column by
 * column, so a cell's offset is column * measures + measure. WriteTotals, CopyMeasure and Place
 * write through writeChanged, which moves the table's cursor, so each ends by going back to the
 * first row. Ticks are set by Load or the caller, and AddBands turns new ticks into bands.
 */
#include "pivot.h"

#include "lineamount.h"

#include "dataerror.h"

namespace {

std::string textOf(const Value& v) {
    return v.isNull() ? std::string() : v.toText();
}

// Writes the cells whose value differs from what the row holds (a null and a 0 differ), in one edit.
int writeChanged(TWzKbmMemTable& table, int row, const std::vector<std::pair<int, Value>>& wanted) {
    // The whole row is compared before Edit, so a row without changes is never put into edit mode
    // or posted. Values are compared as they are, which is why replacing an empty cell by 0 counts
    // as a write.
    const auto now = table.RowAt(row);
    std::vector<const std::pair<int, Value>*> writes;
    for (const auto& w : wanted)
        if (!(now[w.first] == w.second))
            writes.push_back(&w);
    if (writes.empty())
        return 0;
    // RowAt counts rows from 0 and SetRecNo from 1.
    table.SetRecNo(row + 1);
    table.Edit();
    for (const auto* w : writes)
        table.SetFieldValue(w->first, w->second);
    table.Post();
    return static_cast<int>(writes.size());
}

} // namespace

// Keys are indexed with emplace, so the first column answers for a repeated key. measureFields_ is
// filled column by column: with two measures, column 3 owns entries 6 and 7, the order that
// cellFields and Load also use.
Pivot::Pivot(PivotSpec spec, std::vector<PivotColumn> columns)
    : spec_(std::move(spec)), columns_(std::move(columns)), ticked_(columns_.size(), false),
      banded_(columns_.size(), false) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        columnOfKey_.emplace(columns_[c].key, static_cast<int>(c));
        for (int m = 0; m < MeasureCount(); ++m)
            measureFields_.push_back(FieldName(static_cast<int>(c), m));
    }
}

std::vector<PivotColumn> Pivot::ColumnsOf(const TWzKbmMemTable& list, std::string_view keyField) {
    std::vector<PivotColumn> columns;
    const int key = list.FieldIndex(keyField);
    for (int r = 0; r < list.RecordCount(); ++r) {
        std::string code = textOf(list.RowAt(r)[key]);
        // A code such as 040041 gives group 040, and a code of three characters or fewer is its
        // own group. No column is marked as a group total here; a caller that wants totals sets
        // that flag itself.
        columns.push_back({code, code.substr(0, 3), false});
    }
    return columns;
}

int Pivot::ColumnOf(std::string_view key) const {
    const auto it = columnOfKey_.find(std::string(key));
    return it == columnOfKey_.end() ? -1 : it->second;
}

std::string Pivot::FieldName(int column, int measure) const {
    const std::string name =
        spec_.positionalFields ? std::to_string(column + 1) : columns_[static_cast<std::size_t>(column)].key;
    return spec_.fieldPrefix + name + spec_.measures[static_cast<std::size_t>(measure)].suffix;
}

std::unordered_map<std::string, int> Pivot::lineIndex(const TWzKbmMemTable& table) const {
    std::unordered_map<std::string, int> index;
    const int key = table.FieldIndex(spec_.lineKey);
    for (int r = 0; r < table.RecordCount(); ++r)
        index.emplace(textOf(table.RowAt(r)[key]), r);
    return index;
}

// Only the first cell is looked up by name and the rest are counted on from it, so a field
// inserted or moved among the cells would shift later amounts into wrong columns. Without measure
// fields the result is empty.
std::vector<int> Pivot::cellFields(const TWzKbmMemTable& table) const {
    std::vector<int> fields;
    fields.reserve(measureFields_.size());
    // The cells follow the line fields in the order the pivot laid them out.
    const int first = table.FieldIndex(measureFields_.empty() ? spec_.lineKey : measureFields_.front());
    for (std::size_t i = 0; i < measureFields_.size(); ++i)
        fields.push_back(first + static_cast<int>(i));
    return fields;
}

int Pivot::LineOf(const TWzKbmMemTable& table, std::string_view lineKey) const {
    const auto index = lineIndex(table);
    const auto it = index.find(std::string(lineKey));
    return it == index.end() ? -1 : it->second;
}

void Pivot::Load(TWzKbmMemTable& table, const TWzKbmMemTable& lines, const TWzKbmMemTable& stored) {
    std::vector<FieldDef> fields;
    for (FieldDef def : lines.FieldDefs()) {
        def.required = false;
        def.readOnly = false;
        def.key = false;
        fields.push_back(std::move(def));
    }
    const std::size_t lineWidth = fields.size();
    for (const auto& name : measureFields_) {
        FieldDef def;
        def.name = name;
        def.type = ValueType::Decimal;
        fields.push_back(std::move(def));
    }
    std::vector<TWzKbmMemTable::RowValues> rows;
    rows.reserve(static_cast<std::size_t>(lines.RecordCount()));
    // Lines that share a key all take its amounts.
    std::unordered_map<std::string, std::vector<int>> linesOf;
    const int lineKey = lines.FieldIndex(spec_.lineKey);
    for (int r = 0; r < lines.RecordCount(); ++r) {
        auto row = lines.RowAt(r).values();
        linesOf[textOf(row[static_cast<std::size_t>(lineKey)])].push_back(r);
        // The added cells start empty, which the summing below relies on to tell a missing amount
        // from 0.
        row.resize(fields.size());
        rows.push_back(std::move(row));
    }

    const int storedLine = stored.FieldIndex(spec_.lineKey);
    const int storedColumn = stored.FieldIndex(spec_.columnKey);
    std::vector<int> storedAmount;
    for (const auto& m : spec_.measures)
        storedAmount.push_back(stored.FieldIndex(m.storedField));
    const std::size_t width = spec_.measures.size();
    for (int s = 0; s < stored.RecordCount(); ++s) {
        const auto row = stored.RowAt(s);
        const int column = ColumnOf(textOf(row[storedColumn]));
        if (column < 0)
            continue;
        // Load only adds ticks: a column ticked before the call stays ticked.
        ticked_[static_cast<std::size_t>(column)] = true;
        const auto line = linesOf.find(textOf(row[storedLine]));
        if (line == linesOf.end())
            continue;
        for (int target : line->second) {
            auto& values = rows[static_cast<std::size_t>(target)];
            // With 5 line fields and two measures, measure 1 of column 3 is at 5 + 3 * 2 + 1 = 12.
            for (std::size_t m = 0; m < width; ++m) {
                // Several rows of one cell add up; a cell no amount reaches stays empty.
                Value& cell = values[lineWidth + static_cast<std::size_t>(column) * width + m];
                // Stored amounts of empty, 5 and empty leave 5 in the cell. If all are empty the
                // cell stays empty, or becomes 0 with storedNullAsZero, and a later amount is then
                // added to that 0.
                const Value v = row[storedAmount[m]];
                if (!v.isNull())
                    cell = Value(cell.isNull() ? LineAmount(v) : LineAmount(cell) + LineAmount(v));
                else if (cell.isNull() && spec_.storedNullAsZero)
                    cell = Value(Decimal());
            }
        }
    }
    for (const auto& key : spec_.preTicked)
        if (const int column = ColumnOf(key); column >= 0)
            ticked_[static_cast<std::size_t>(column)] = true;
    // Everything was built in `fields` and `rows`, so the table keeps its former content up to
    // this point.
    table.Close();
    table.LoadRows(std::move(fields), std::move(rows));
}

std::vector<int> Pivot::AddBands() {
    std::vector<int> added;
    // banded_ is never cleared, so a column that is unticked and ticked again gets no second band.
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (ticked_[c] && !banded_[c]) {
            banded_[c] = true;
            bands_.push_back(static_cast<int>(c));
            added.push_back(static_cast<int>(c));
        }
    return added;
}

int Pivot::WriteTotals(TWzKbmMemTable& table) const {
    table.CheckBrowseMode();
    const std::vector<int> cells = cellFields(table);
    const std::size_t width = spec_.measures.size();
    std::vector<int> totals;
    for (const auto& m : spec_.measures)
        totals.push_back(m.totalField.empty() ? -1 : table.FieldIndex(m.totalField));
    // Members are collected by position beforehand, so a total column may stand before, between or
    // after the columns it sums.
    std::unordered_map<std::string, std::vector<std::size_t>> groupMembers;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (!columns_[c].groupTotal)
            groupMembers[columns_[c].group].push_back(c);
    int written = 0;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto row = table.RowAt(r);
        std::vector<std::pair<int, Value>> wanted;
        for (std::size_t m = 0; m < width; ++m) {
            // Group totals stay out of the line total, or their members would count twice: 10 and
            // 20 in one group and 5 in another give a group total of 30 for the first and a line
            // total of 35.
            Decimal lineTotal;
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                if (columns_[c].groupTotal) {
                    Decimal sum;
                    for (std::size_t member : groupMembers[columns_[c].group])
                        sum += LineAmount(row[cells[member * width + m]]);
                    wanted.emplace_back(cells[c * width + m], Value(sum));
                } else {
                    lineTotal += LineAmount(row[cells[c * width + m]]);
                }
            }
            if (totals[m] >= 0)
                wanted.emplace_back(totals[m], Value(lineTotal));
        }
        // A total written only when its amount changes: 0 stands for an empty total.
        std::erase_if(wanted, [&](const std::pair<int, Value>& w) {
            // An empty total stays in the list and is written even when its sum is 0; a filled one
            // is compared as an amount and dropped when equal.
            const Value now = row[w.first];
            return !now.isNull() && LineAmount(now) == w.second.asDecimal();
        });
        written += writeChanged(table, r, wanted);
    }
    table.First();
    return written;
}

Decimal Pivot::GroupTotal(const TWzKbmMemTable& table, int row, std::string_view group, int measure) const {
    // The sum is taken from the member cells, not from the group's total column, so it does not
    // depend on WriteTotals having run.
    const std::vector<int> cells = cellFields(table);
    const auto line = table.RowAt(row);
    Decimal sum;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (!columns_[c].groupTotal && columns_[c].group == group)
            sum += LineAmount(line[cells[c * spec_.measures.size() + static_cast<std::size_t>(measure)]]);
    return sum;
}

int Pivot::CopyMeasure(TWzKbmMemTable& table, int from, int to) const {
    table.CheckBrowseMode();
    const std::vector<int> cells = cellFields(table);
    const std::size_t width = spec_.measures.size();
    int written = 0;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto row = table.RowAt(r);
        std::vector<std::pair<int, Value>> wanted;
        // Group total columns are copied too. An empty source turns an empty target into 0, which
        // counts as a written cell.
        for (std::size_t c = 0; c < columns_.size(); ++c)
            wanted.emplace_back(cells[c * width + static_cast<std::size_t>(to)],
                                Value(LineAmount(row[cells[c * width + static_cast<std::size_t>(from)]])));
        written += writeChanged(table, r, wanted);
    }
    table.First();
    return written;
}

int Pivot::Place(TWzKbmMemTable& table, const TWzKbmMemTable& amounts, std::string_view lineField,
                 std::string_view columnField) const {
    table.CheckBrowseMode();
    const auto lines = lineIndex(table);
    const std::vector<int> cells = cellFields(table);
    const std::size_t width = spec_.measures.size();
    const int line = amounts.FieldIndex(lineField);
    const int column = amounts.FieldIndex(columnField);
    std::vector<int> amount;
    for (const auto& m : spec_.measures)
        amount.push_back(amounts.FieldIndex(m.storedField));
    int placed = 0;
    for (int a = 0; a < amounts.RecordCount(); ++a) {
        const auto row = amounts.RowAt(a);
        const auto target = lines.find(textOf(row[line]));
        const int c = ColumnOf(textOf(row[column]));
        if (target == lines.end() || c < 0)
            continue;
        std::vector<std::pair<int, Value>> wanted;
        for (std::size_t m = 0; m < width; ++m)
            wanted.emplace_back(cells[static_cast<std::size_t>(c) * width + m],
                                Value(LineAmount(row[amount[m]])));
        writeChanged(table, target->second, wanted);
        // The row counts as placed even when its cells already held these amounts.
        ++placed;
    }
    table.First();
    return placed;
}
