/*
 * Builds the cross-tab through a Pivot and fits it onto layouts with a fixed number of column
 * slots. buildCrossTab describes the columns twice, as CrossCol for the headings and as
 * PivotColumn for the pivot, in the same order, and lets the pivot fill the table. planBlocks cuts
 * the columns into blocks, and applyCrossBlock writes one block to a layout, using headingCells
 * for the group headings and hiding the slots left over.
 */
#include "crosstab.h"

#include "lineamount.h"
#include "reportlayout.h"

#include <algorithm>

namespace {

// A text of nothing but blanks gives an empty string; past that check a last non-blank character
// surely exists.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An index below 0 stands for an absent field and reads as empty, so a column list without one of
// the optional fields still works.
std::string textOf(const TWzKbmMemTable::RowView& row, int field) {
    return field < 0 ? std::string() : trimmed(row[field].toText());
}

FieldDef textField(const char* name) {
    FieldDef def;
    def.name = name;
    return def;
}

// The cross-tab as a pivot of the lines' MA_CT and the amounts' LOAI_KHOAN with the one measure TIEN; its
// cells are the layouts' column slots SL1, SL2, ...
PivotSpec crossTabSpec() {
    PivotSpec spec;
    // Prefix and positional naming must give the same names as col.field in buildCrossTab, SL1 for
    // the first column, because the layouts are bound by those names.
    spec.fieldPrefix = "SL";
    spec.positionalFields = true;
    spec.measures = {{"", "", "TIEN", ""}};
    spec.lineKey = "MA_CT";
    spec.columnKey = "LOAI_KHOAN";
    // an amount row reaches its cell even with an empty amount: the cell shows 0, not nothing
    spec.storedNullAsZero = true;
    return spec;
}

} // namespace

CrossTab buildCrossTab(const TWzKbmMemTable& lines, const TWzKbmMemTable& amounts,
                       const TWzKbmMemTable& columnList) {
    CrossTab result;
    // Amount column k sits at field fixedCount + k; the labels below and the blocks later rely on
    // this.
    result.fixedCount = lines.FieldCount();
    const int loaiName = columnList.FindField("TEN_LOAI");
    const int heading = columnList.FindField("TEN");
    const int khoan = columnList.FindField("KHOAN");
    const int span = columnList.FindField("SOKHOANPS");
    const int key = columnList.FindField("LOAI_KHOAN");
    std::vector<PivotColumn> pivotColumns;
    for (int k = 0; k < columnList.RecordCount(); ++k) {
        const auto row = columnList.RowAt(k);
        CrossCol col;
        col.field = "SL" + std::to_string(k + 1);
        col.label = QString::fromStdString(textOf(row, heading));
        col.groupLabel = QString::fromStdString(textOf(row, loaiName));
        col.khoan = QString::fromStdString(textOf(row, khoan));
        col.groupSize =
            span < 0 || row[span].isNull() ? 0 : static_cast<int>(LineAmount(row[span]).toInt64());
        // The pivot column gets the first three characters of the key as its second value, "340"
        // for a key "340341"; a shorter key is taken whole.
        col.key = textOf(row, key);
        // the server's khoản '000' rows are read into the loại total columns, never summed here again
        pivotColumns.push_back({col.key, col.key.substr(0, 3), col.khoan == QLatin1String("000")});
        // The move comes last, since the pivot column above still reads the key and khoan of col.
        result.columns.push_back(std::move(col));
    }

    // The pivot is kept in the result beside the table it fills.
    result.pivot = std::make_unique<Pivot>(crossTabSpec(), std::move(pivotColumns));
    result.table = std::make_unique<TWzKbmMemTable>();
    // amounts without their fields (nothing was fetched) fill no cell, as no amounts do
    TWzKbmMemTable noAmounts;
    const bool readable = amounts.FindField("MA_CT") >= 0 && amounts.FindField("LOAI_KHOAN") >= 0 &&
                          amounts.FindField("TIEN") >= 0;
    if (!readable)
        noAmounts.LoadRows({textField("MA_CT"), textField("LOAI_KHOAN"), textField("TIEN")}, {});
    result.pivot->Load(*result.table, lines, readable ? amounts : noAmounts);
    // Labels can be set after Load has given the table its fields, not before.
    for (std::size_t k = 0; k < result.columns.size(); ++k)
        result.table->SetFieldDisplay(result.fixedCount + static_cast<int>(k),
                                      result.columns[k].label.toStdString(), 0, true);
    return result;
}

// With 7 fields, 5 of them fixed, and 6 slots in the first block, the result is one block of 6
// slots that holds 2 fields. fields counts the columns present, slotCount the places on the
// layout.
std::vector<CrossBlock> planBlocks(int fieldCount, int fixed, int first, int further) {
    const int dataFields = std::max(0, fieldCount - fixed);
    std::vector<CrossBlock> blocks{{fixed, first, std::min(first, dataFields)}};
    // Keeps the loop moving forward when no further slots are given.
    further = std::max(1, further);
    for (int begin = fixed + first; begin < fieldCount; begin += further)
        blocks.push_back({begin, further, std::min(further, fieldCount - begin)});
    return blocks;
}

// Returns one cell per filled slot: the start of a span, a slot hidden under it, or a column with
// its own heading. A group of 5 that begins in slot 4 of a 6-slot block spans 3 there, and slot 1
// of the next block spans the other 2.
std::vector<HeadingCell> headingCells(const std::vector<CrossCol>& columns, int fixed,
                                      const CrossBlock& block) {
    std::vector<HeadingCell> cells;
    const int count = static_cast<int>(columns.size());
    int coveredUntil = 0; // slots up to this one lie under an earlier span
    for (int slot = 1; slot <= block.fields; ++slot) {
        const int j = block.firstField - fixed + slot - 1; // column index
        if (j < 0 || j >= count)
            break;
        // Checked before anything else, so a covered slot stays hidden even if its column would
        // open a group.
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
        // Slot 1 has no heading to its left in this block, so its group is looked up in the
        // columns before it.
        while (start > 0 && columns[static_cast<std::size_t>(start)].khoan != QLatin1String("000"))
            --start;
        const int groupEnd = start + std::max(1, columns[static_cast<std::size_t>(start)].groupSize) - 1;
        // For that group of 5, slot 4 gives the smallest of 5 columns in the group, 6 - 4 + 1 = 3
        // slots and the columns left. The lower limit of 1 covers a column beyond the end of the
        // group found.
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
    // The last block's spare slots print nothing, not empty framed columns.
    for (int slot = std::max(block.fields, 0) + 1; slot <= block.slotCount; ++slot) {
        // A block with 2 fields in 6 slots hides slots 3 to 6, headings and data alike.
        const QString n = QString::number(slot);
        for (const QString& prefix : {prefixes.groupHeading, prefixes.heading, prefixes.data})
            layout.SetVisible(prefix + n, false);
    }
    // The cells stop at the last filled slot, so making an item visible here does not bring back a
    // spare one.
    for (const HeadingCell& cell : headingCells(crossTab.columns, crossTab.fixedCount, block)) {
        const QString name = prefixes.groupHeading + QString::number(cell.slot);
        if (cell.hidden) {
            layout.SetVisible(name, false);
        } else if (ReportItem* item = layout.item(name)) {
            item->visible = true;
            // The first slot's width times the span covers the group exactly when the slots are
            // equally wide. It changes the item itself, so a layout should take one block.
            item->rect.setWidth(item->rect.width() * cell.span);
        }
    }
}
