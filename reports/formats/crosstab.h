#pragma once
#ifndef Q_MOC_RUN
#include "pivot.h"
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <memory>
#include <string>
#include <vector>

class ReportLayout;

// One amount column of a settlement cross-tab: its field in the cross-tab table ("SL1", ...), its heading,
// the heading of its group (the loại), its khoản code ("000" opens a group: the loại total) and, on a
// group's first column, how many columns the group has.
struct CrossCol {
    std::string field;
    QString label;
    QString groupLabel;
    QString khoan;
    int groupSize = 0;
    std::string key; // loại + khoản, what amounts are matched on
};

// The settlement cross-tab: the engine's pivot of the lines (the settlement editors' own) laid out as a table
// whose cells the layouts print, and what each column shows beside its amounts.
struct CrossTab {
    std::unique_ptr<Pivot> pivot;
    std::unique_ptr<TWzKbmMemTable> table; // the line fields, then one Decimal field per column
    std::vector<CrossCol> columns;
    int fixedCount = 0;
};

// Builds the cross-tab of a settlement report on the pivot: one record per row of `lines` (its fields kept
// as they are), one column per row of `columnList` (TEN_LOAI, TEN, KHOAN, SOKHOANPS, LOAI_KHOAN) in its
// order, and in each cell the sum of TIEN over the rows of `amounts` (MA_CT, LOAI_KHOAN, TIEN) of that line
// and column. The loại total columns take the server's khoản "000" rows as they come. A null TIEN counts 0;
// a cell no amount reaches stays null (prints empty); amounts of a column the list lacks are skipped; two
// lines with the same MA_CT both get the full sums; amounts without MA_CT, LOAI_KHOAN or TIEN fill no cell.
// Amounts stay exact. Raises DataError when the lines lack MA_CT.
CrossTab buildCrossTab(const TWzKbmMemTable& lines, const TWzKbmMemTable& amounts,
                       const TWzKbmMemTable& columnList);

// A page block of a cross-tab: slots 1..slotCount take the fields from `firstField` (0-based over all
// fields).
struct CrossBlock {
    int firstField = 0;
    int slotCount = 0;
    int fields = 0; // how many of the slots have a field
};

// The blocks of a cross-tab of `fieldCount` fields whose first `fixed` are row fields: `first` slots on the
// first block, `further` on each next one. At least one block.
std::vector<CrossBlock> planBlocks(int fieldCount, int fixed, int first, int further);

// The group heading of a block's slot: visible and spanning `span` slots, or hidden under the span of an
// earlier slot. A group cut at the end of a block continues at slot 1 of the next with its columns not
// yet printed; every span is min(columns of the group left, slots left, fields left).
struct HeadingCell {
    int slot = 0; // 1-based
    int span = 1;
    bool hidden = false;
};
std::vector<HeadingCell> headingCells(const std::vector<CrossCol>& columns, int fixed,
                                      const CrossBlock& block);

// Memo prefixes of cross-tab layouts: "RH0" + slot (group heading), "RH" + slot (column heading),
// "RDATA" + slot (amount), as the layouts of the settlement reports name them.
struct CrossPrefixes {
    QString groupHeading = QStringLiteral("RH0");
    QString heading = QStringLiteral("RH");
    QString data = QStringLiteral("RDATA");
};

// Fills one block into a freshly loaded layout: headings, group headings (widened or hidden), amount
// items bound to `dataSet`. Slots the layout lacks are skipped; slots beyond the last field are hidden.
void applyCrossBlock(ReportLayout& layout, const CrossTab& crossTab, const CrossBlock& block,
                     const QString& dataSet = QStringLiteral("P1"), const CrossPrefixes& prefixes = {});
