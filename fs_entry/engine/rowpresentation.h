#pragma once
#include "statementprofile.h"
#include "twzkbmmemtable.h"

// How a profile's row rules treat one line: whether the cursor may stop on it, its shading and the
// alignment of its caption. Plain decisions over the line's values, shared by every editor.
enum class RowStyle { Normal, Shaded, Heading }; // cxStyle4, cxStyle2, cxStyle3

class RowPresentation {
public:
    static bool canFocus(const RowRules& rules, const TWzKbmMemTable::RowView& row);
    // Whether a column's cell of the line may take the focus (its own condition only, not the line's).
    static bool canFocusCell(const ColumnSpec& column, const TWzKbmMemTable::RowView& row);
    static RowStyle style(const RowRules& rules, const TWzKbmMemTable::RowView& row);
    static Align captionAlign(const RowRules& rules, const TWzKbmMemTable::RowView& row);
    // Whether the line is a heading by the rule's headingWhenNull (drawn as one, never focused).
    static bool isHeading(const RowRules& rules, const TWzKbmMemTable::RowView& row);
    // Whether a group of the shape's level `level` (0: the outermost) starts collapsed: the level is the one
    // the shape's list names and the group's value is one of its codes, whole (khoản 100 is not mục 7100).
    static bool groupStartsCollapsed(const Shape& shape, std::size_t level, std::string_view value);
    // Whether a column refuses the focus in the given quarter.
    static bool columnLocked(const RowRules& rules, std::string_view field, int quarter);
};
