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

ColumnSpec MoneyColumn(const char* field, const char* caption, std::vector<std::string> bands) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = 150;
    c.amount = true;
    c.bands = std::move(bands);
    return c;
}
