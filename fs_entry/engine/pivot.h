#pragma once
#include "statementprofile.h"

#include "decimal.h"
#include "twzkbmmemtable.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One column of a pivot: a key declared by data (a classification, loại then khoản), the group it belongs to
// (its loại) and whether it is that group's total, which the pivot sums from the group's other columns.
struct PivotColumn {
    std::string key;
    std::string group;
    bool groupTotal = false;
};

// A cross-tab of exact amounts without windows. Rows are the lines of a template, in the template's order;
// columns are the keys of a list declared by data, each column holding one cell per measure its PivotSpec
// names (the unit's figure and the approved one). It lays itself out as a memory table: the line fields
// first, then one Decimal field per column and measure, named prefix + key + suffix ("C040041_DV"; a spec
// with positionalFields names them by the column's position, "SL3", as cross-tab layouts do). Each cell goes
// back to one stored row, found by (line key, column key) among the rows of one unit, period, report and
// second code. It keeps which columns are ticked (those saved) and which have a band on screen (bands only
// grow), and sums each line over every column, ticked or not, and each group's columns.
class Pivot {
public:
    Pivot(PivotSpec spec, std::vector<PivotColumn> columns);

    // The columns of a list, in its order: one per row, keyed by `keyField`, grouped by the key's first three
    // characters.
    static std::vector<PivotColumn> ColumnsOf(const TWzKbmMemTable& list, std::string_view keyField);

    const PivotSpec& Spec() const { return spec_; }
    const std::vector<PivotColumn>& Columns() const { return columns_; }
    int ColumnOf(std::string_view key) const; // -1 when no column has the key
    int MeasureCount() const { return static_cast<int>(spec_.measures.size()); }
    std::string FieldName(int column, int measure) const;
    // Every measure of every column (ticked or not): what a formula over "every pivot column" computes.
    const std::vector<std::string>& MeasureFields() const { return measureFields_; }

    // Lays `table` out and fills it: one row per line of `lines` (its fields kept), then the stored rows'
    // amounts in their cells: several rows of one cell add up, every line of a key takes them, a cell that no
    // amount reaches stays empty (0 with storedNullAsZero). A stored row ticks its column even when its line
    // is unknown; a row of a column the pivot lacks is skipped. Then the keys PivotSpec pre-ticks are ticked.
    // The table ends on its first row with nothing pending.
    void Load(TWzKbmMemTable& table, const TWzKbmMemTable& lines, const TWzKbmMemTable& stored);

    bool Ticked(int column) const { return ticked_[static_cast<std::size_t>(column)]; }
    void SetTicked(int column, bool ticked) { ticked_[static_cast<std::size_t>(column)] = ticked; }
    // Columns with a band, in the order the bands were added.
    const std::vector<int>& Bands() const { return bands_; }
    // A band for every ticked column that has none yet, in column order; returns the new ones.
    std::vector<int> AddBands();

    // Per measure with a total field, each line's sum over every column that is no group total; each group
    // total column the sum of its group. Only changed cells are written (through Edit/Post). Returns the
    // number of cells written.
    int WriteTotals(TWzKbmMemTable& table) const;
    // The sum of one line's (0-based table row) cells of a group and measure, group totals left out.
    Decimal GroupTotal(const TWzKbmMemTable& table, int row, std::string_view group, int measure) const;
    // Every cell of measure `to` takes measure `from` of the same line and column; an empty one gives 0.
    int CopyMeasure(TWzKbmMemTable& table, int from, int to) const;
    // Puts amounts into cells: each row of `amounts` names a line (`lineField`, matched against the line key)
    // and a column (`columnField`) and carries one field per measure (the measure's stored field); an empty
    // amount gives 0. A later row for the same cell overwrites an earlier one; rows of an unknown line or
    // column are skipped. Returns the rows placed.
    int Place(TWzKbmMemTable& table, const TWzKbmMemTable& amounts, std::string_view lineField,
              std::string_view columnField) const;

    // The table row of a line key (the first line that has it), -1 when none.
    int LineOf(const TWzKbmMemTable& table, std::string_view lineKey) const;

private:
    // Table row of every line key (its first line).
    std::unordered_map<std::string, int> lineIndex(const TWzKbmMemTable& table) const;
    // The field index of every (column, measure) cell of `table`, column-major.
    std::vector<int> cellFields(const TWzKbmMemTable& table) const;

    PivotSpec spec_;
    std::vector<PivotColumn> columns_;
    std::unordered_map<std::string, int> columnOfKey_;
    std::vector<std::string> measureFields_;
    std::vector<bool> ticked_;
    std::vector<int> bands_;
    std::vector<bool> banded_;
};
