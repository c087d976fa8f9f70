/*
 * Builds column descriptions by starting from a default ColumnSpec and setting only what differs
 * for the kind of column. The list builders call the hidden-column one for each name and keep the
 * order given. Row key columns come first and the caller's further fields follow them.
 */
#include "columnspecs.h"

ColumnSpec HiddenColumn(const char* field) {
    ColumnSpec c;
    c.field = field;
    c.visible = false;
    c.editable = false;
    return c;
}

ColumnSpec TextColumn(const char* field, const char* caption, int width) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

// The bands are taken by value and moved into the column, so a caller's temporary list is not
// copied again.
ColumnSpec MoneyColumn(const char* field, const char* caption, std::vector<std::string> bands) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = 150;
    c.amount = true;
    c.bands = std::move(bands);
    return c;
}

std::vector<ColumnSpec> HiddenColumns(std::initializer_list<const char*> fields) {
    std::vector<ColumnSpec> columns;
    for (const char* f : fields)
        columns.push_back(HiddenColumn(f));
    return columns;
}

std::vector<ColumnSpec> RowKeyColumns(std::initializer_list<const char*> further) {
    std::vector<ColumnSpec> columns =
        HiddenColumns({"id", "ma_dv2", "ma_dv", "qui", "nam", "ma_bc", "ma_ct"});
    for (const char* f : further)
        columns.push_back(HiddenColumn(f));
    return columns;
}
