#pragma once
#include <initializer_list>

class TWzGridView;
class TWzKbmMemTable;

// One column a list form shows: the field, its caption, whether it is a 1/0 flag shown as a check box, and
// its width in characters (0: the view decides).
struct ListColumn {
    const char* field;
    const char* caption;
    bool flag = false;
    int width = 0;
};

// Shows only `columns` of the table in the view, in the table's field order, with their captions; flags as
// check boxes. Run again after every open: an open brings the server's field definitions.
void ShowListColumns(TWzGridView& view, TWzKbmMemTable& table, std::initializer_list<ListColumn> columns);
