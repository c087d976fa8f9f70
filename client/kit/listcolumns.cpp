/*
 * Resets every field of the table to hidden, then shows the listed ones and has the view rebuild
 * its columns from the result.
 */
#include "listcolumns.h"

#include "flagcheckdelegate.h"
#include "twzgridview.h"
#include "twzkbmmemtable.h"

void ShowListColumns(TWzGridView& view, TWzKbmMemTable& table, std::initializer_list<ListColumn> columns) {
    // The delegate is a child of the view, so repeated calls find and reuse it.
    auto* flags = view.findChild<FlagCheckDelegate*>();
    if (!flags)
        flags = new FlagCheckDelegate(&view);
    for (int field = 0; field < table.FieldCount(); ++field) {
        // Drops the check box of an earlier call, since field numbers may now mean other fields.
        view.setItemDelegateForColumn(field, nullptr);
        table.SetFieldDisplay(field, table.FieldDefs()[static_cast<std::size_t>(field)].name, 0, false);
    }
    for (const ListColumn& column : columns) {
        const int field = table.FindField(column.field);
        if (field < 0)
            continue;
        table.SetFieldDisplay(field, column.caption, column.width, true);
        if (column.flag)
            view.setItemDelegateForColumn(field, flags);
    }
    view.ApplyFieldColumns();
}
