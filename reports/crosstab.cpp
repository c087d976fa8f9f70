/*
 * Turns a list of lines and a list of amounts into one wide table, with a decimal column for each
 * entry of the column list, and fits that table onto layouts with a fixed number of column slots.
 * buildCrossTab sums the amounts in hash maps and joins them to the lines; planBlocks then cuts
 * the columns into blocks, and applyCrossBlock binds one block to a layout with the help of
 * headingCells. Column positions count from the first field after the fixed ones, slots from 1.
 */
#include "crosstab.h"

#include "reportlayout.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A field index below 0, as for a field that was not found, gives an empty text.
std::string textOf(const TWzKbmMemTable::RowView& row, int field) {
    return field < 0 ? std::string() : trimmed(row[field].toText());
}

// Null counts as zero, so adding it leaves a sum as it was; types other than decimal and integer
// go through their text.
Decimal amountOf(const Value& value) {
    switch (value.type()) {
    case ValueType::Decimal:
        return value.asDecimal();
    case ValueType::Int:
        return Decimal::fromInt64(value.asInt());
    case ValueType::Null:
        return {};
    default:
        return Decimal::parse(value.toText());
    }
}

} // namespace

CrossTab buildCrossTab(const TWzKbmMemTable& lines, const TWzKbmMemTable& amounts,
                       const TWzKbmMemTable& columnList) {
    CrossTab result;
    result.fixedCount = lines.FieldCount();
    std::vector<FieldDef> fields;
    // The lines' own fields come first and unchanged in order, so field fixedCount + k belongs to
    // column k. Their required, read-only and key flags are dropped.
    for (FieldDef def : lines.FieldDefs()) {
        def.required = false;
        def.readOnly = false;
        def.key = false;
        fields.push_back(std::move(def));
    }

    const int loaiName = columnList.FindField("TEN_LOAI");
    const int heading = columnList.FindField("TEN");
    const int khoan = columnList.FindField("KHOAN");
    const int span = columnList.FindField("SOKHOANPS");
    const int key = columnList.FindField("LOAI_KHOAN");
    std::unordered_map<std::string, int> columnOfKey;
    for (int k = 0; k < columnList.RecordCount(); ++k) {
        const auto row = columnList.RowAt(k);
        CrossCol col;
        col.field = "SL" + std::to_string(k + 1);
        col.label = QString::fromStdString(textOf(row, heading));
        col.groupLabel = QString::fromStdString(textOf(row, loaiName));
        col.khoan = QString::fromStdString(textOf(row, khoan));
        // A missing or null span becomes 0, which headingCells treats as a group of one column.
        col.groupSize = span < 0 || row[span].isNull() ? 0 : static_cast<int>(amountOf(row[span]).toInt64());
        col.key = textOf(row, key);
        columnOfKey.emplace(col.key, k); // the first column of a key takes its amounts
        FieldDef def;
        def.name = col.field;
        def.type = ValueType::Decimal;
        def.displayLabel = col.label.toStdString();
        fields.push_back(std::move(def));
        result.columns.push_back(std::move(col));
    }

    // Sums per line code, one pass over the amounts.
    const int amountLine = amounts.FindField("MA_CT");
    const int amountKey = amounts.FindField("LOAI_KHOAN");
    const int amountValue = amounts.FindField("TIEN");
    // An empty optional means that no amount came for the cell, which leaves it null; amounts that
    // add up to zero give a shown 0.
    std::unordered_map<std::string, std::vector<std::optional<Decimal>>> sums;
    // If one of the three fields is missing nothing is summed, and the lines come out with null
    // amounts.
    if (amountLine >= 0 && amountKey >= 0 && amountValue >= 0)
        for (int r = 0; r < amounts.RecordCount(); ++r) {
            const auto row = amounts.RowAt(r);
            // Column keys are compared trimmed on both sides, line codes exactly as stored.
            // Amounts whose key is not in the column list are left out.
            const auto column = columnOfKey.find(textOf(row, amountKey));
            if (column == columnOfKey.end())
                continue;
            auto& cells = sums[row[amountLine].toText()];
            // Sizes the vector at a line's first amount and changes nothing at later ones.
            cells.resize(result.columns.size());
            auto& cell = cells[static_cast<std::size_t>(column->second)];
            cell = cell.value_or(Decimal()) + amountOf(row[amountValue]);
        }

    std::vector<TWzKbmMemTable::RowValues> rows;
    rows.reserve(static_cast<std::size_t>(lines.RecordCount()));
    const int lineCode = lines.FindField("MA_CT");
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const auto line = lines.RowAt(r);
        TWzKbmMemTable::RowValues values = line.values();
        // Makes room for the amount columns, which stay null unless a sum is found below. Lines
        // that share a code each receive the full sum.
        values.resize(fields.size());
        if (lineCode >= 0)
            if (const auto found = sums.find(line[lineCode].toText()); found != sums.end())
                for (std::size_t k = 0; k < found->second.size(); ++k)
                    if (found->second[k])
                        values[static_cast<std::size_t>(result.fixedCount) + k] = *found->second[k];
        rows.push_back(std::move(values));
    }
    result.table = std::make_unique<TWzKbmMemTable>();
    result.table->LoadRows(std::move(fields), std::move(rows));
    return result;
}

// With 20 fields, 5 fixed, 6 slots in the first block and 8 in further ones, the blocks start at
// fields 5, 11 and 19 and hold 6, 8 and 1 fields. The first block is returned even when there are
// no data fields.
std::vector<CrossBlock> planBlocks(int fieldCount, int fixed, int first, int further) {
    const int dataFields = std::max(0, fieldCount - fixed);
    std::vector<CrossBlock> blocks{{fixed, first, std::min(first, dataFields)}};
    // A step below 1 would keep the loop from ending.
    further = std::max(1, further);
    for (int begin = fixed + first; begin < fieldCount; begin += further)
        blocks.push_back({begin, further, std::min(further, fieldCount - begin)});
    return blocks;
}

// Khoan "000" opens a group of groupSize columns. With khoans 000, 010, 020, 000, 030, group sizes
// 3 and 2 and a block of 4 slots, slot 1 spans 3, slots 2 and 3 are hidden and slot 4 spans 1,
// since the block ends there.
std::vector<HeadingCell> headingCells(const std::vector<CrossCol>& columns, int fixed,
                                      const CrossBlock& block) {
    std::vector<HeadingCell> cells;
    const int count = static_cast<int>(columns.size());
    int coveredUntil = 0; // slots up to this one lie under an earlier span
    for (int slot = 1; slot <= block.fields; ++slot) {
        const int j = block.firstField - fixed + slot - 1; // column index
        if (j < 0 || j >= count)
            break;
        if (slot <= coveredUntil) {
            cells.push_back({slot, 1, true});
            continue;
        }
        const bool opens = columns[static_cast<std::size_t>(j)].khoan == QLatin1String("000");
        if (!opens && slot != 1) {
            cells.push_back({slot, 1, false}); // a column outside any group keeps its own heading
            continue;
        }
        int start = j;
        // A block may start inside a group; walking back to the opening column finds the size, so
        // that slot 1 spans what is left of the group. The walk stops at column 0 if no column
        // opens one.
        while (start > 0 && columns[static_cast<std::size_t>(start)].khoan != QLatin1String("000"))
            --start;
        const int groupEnd = start + std::max(1, columns[static_cast<std::size_t>(start)].groupSize) - 1;
        // The span ends with the group, the block's slots or the columns, whichever comes first,
        // and is at least 1 even if the group found ended before this column.
        const int span = std::max(1, std::min({groupEnd - j + 1, block.slotCount - slot + 1, count - j}));
        cells.push_back({slot, span, false});
        coveredUntil = slot + span - 1;
    }
    return cells;
}

void applyCrossBlock(ReportLayout& layout, const CrossTab& crossTab, const CrossBlock& block,
                     const QString& dataSet, const CrossPrefixes& prefixes) {
    for (int slot = 1; slot <= block.fields; ++slot) {
        const int j = block.firstField - crossTab.fixedCount + slot - 1;
        if (j < 0 || j >= static_cast<int>(crossTab.columns.size()))
            break;
        const CrossCol& col = crossTab.columns[static_cast<std::size_t>(j)];
        const QString n = QString::number(slot);
        layout.SetText(prefixes.heading + n, col.label);
        layout.SetText(prefixes.groupHeading + n, col.groupLabel);
        layout.SetBinding(prefixes.data + n, dataSet, QString::fromStdString(col.field));
    }
    // The heading under a wider one is hidden so that it does not print over it. Widths are
    // multiplied in place, so applying a second block to the same layout would widen them again.
    for (const HeadingCell& cell : headingCells(crossTab.columns, crossTab.fixedCount, block)) {
        const QString name = prefixes.groupHeading + QString::number(cell.slot);
        if (cell.hidden) {
            layout.SetVisible(name, false);
        } else if (ReportItem* item = layout.item(name)) {
            item->visible = true;
            item->rect.setWidth(item->rect.width() * cell.span);
        }
    }
}
