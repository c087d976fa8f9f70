/*
 * Decides from one line's values and a profile's rules how an editor treats the line: focus,
 * shading, caption alignment and locked columns. Nothing is kept between calls. Both canFocus and
 * style ask isHeading first, so a line it accepts is drawn as a heading and refuses the focus
 * whatever the other rules say.
 */
#include "rowpresentation.h"

#include <algorithm>
#include <array>

namespace {

// A field that cannot be read counts as empty text, so on a table without chitiet no line is a K
// line, and without stt no line is numbered.
std::string textOf(const TWzKbmMemTable::RowView& row, std::string_view field) {
    try {
        return row.value(field).toText();
    } catch (const std::exception&) {
        return {};
    }
}

bool isK(const TWzKbmMemTable::RowView& row) {
    return textOf(row, "chitiet") == "K";
}

// Lines without a code and the two grand totals of the financial position.
bool isGrandLine(const TWzKbmMemTable::RowView& row) {
    const Value& code = row.value("ma_hieu");
    if (code.isNull())
        return true;
    const std::string& text = code.asText();
    return text == "50" || text == "80";
}

} // namespace

bool RowPresentation::isHeading(const RowRules& rules, const TWzKbmMemTable::RowView& row) {
    if (rules.headingWhenNull.empty())
        return false;
    try {
        return row.value(rules.headingWhenNull).isNull();
    } catch (const std::exception&) {
        return false;
    }
}

bool RowPresentation::groupStartsCollapsed(const Shape& shape, std::size_t level, std::string_view value) {
    if (value.empty() || level >= shape.groups.size() || shape.groups[level].field != shape.collapsedLevel)
        return false;
    std::string_view list = shape.collapsedGroups;
    // An entry counts only when a comma follows it, and it is compared whole: in the list
    // "100,7100," the value 100 matches the first entry and not the end of the second.
    for (std::size_t comma; (comma = list.find(',')) != std::string_view::npos; list.remove_prefix(comma + 1))
        if (list.substr(0, comma) == value)
            return true;
    return false;
}

bool RowPresentation::canFocus(const RowRules& rules, const TWzKbmMemTable::RowView& row) {
    if (isHeading(rules, row))
        return false;
    switch (rules.focus) {
    case FocusRule::All:
        return true;
    case FocusRule::NotK:
        return !isK(row);
    case FocusRule::NotKNoStt:
        return !isK(row) && textOf(row, "stt").empty();
    }
    return true;
}

bool RowPresentation::canFocusCell(const ColumnSpec& column, const TWzKbmMemTable::RowView& row) {
    return column.focusIfField.empty() || textOf(row, column.focusIfField) == column.focusIfValue;
}

RowStyle RowPresentation::style(const RowRules& rules, const TWzKbmMemTable::RowView& row) {
    if (isHeading(rules, row))
        return RowStyle::Heading;
    switch (rules.shading) {
    case ShadingRule::None:
        return RowStyle::Normal;
    case ShadingRule::KLines:
        return isK(row) ? RowStyle::Shaded : RowStyle::Normal;
    case ShadingRule::KHeadings:
        return isK(row) ? RowStyle::Heading : RowStyle::Normal;
    case ShadingRule::ByCode:
        if (isGrandLine(row))
            return RowStyle::Heading;
        return isK(row) ? RowStyle::Shaded : RowStyle::Normal;
    case ShadingRule::ByNumbering:
        // A missing code or a filled stt wins over the K mark, so a numbered K line is a heading
        // and not shaded.
        if (row.value("ma_hieu").isNull() || !textOf(row, "stt").empty())
            return RowStyle::Heading;
        return isK(row) ? RowStyle::Shaded : RowStyle::Normal;
    case ShadingRule::ByNumberedHeading: {
        if (!isK(row))
            return RowStyle::Normal;
        // The whole text of stt must match: a K line with II is a heading, while one with IX, 1 or
        // nothing is shaded.
        static const std::array<std::string_view, 11> numerals = {"I",   "II",   "III", "IV", "V", "VI",
                                                                  "VII", "VIII", "A",   "B",  "C"};
        std::string stt = textOf(row, "stt");
        return std::find(numerals.begin(), numerals.end(), stt) != numerals.end() ? RowStyle::Heading
                                                                                  : RowStyle::Shaded;
    }
    }
    return RowStyle::Normal;
}

Align RowPresentation::captionAlign(const RowRules& rules, const TWzKbmMemTable::RowView& row) {
    // Lines without a code are centred under both rules, but codes 50 and 80 only under this one.
    if (rules.captionAlign == CaptionAlignRule::CentreUncodedAnd50And80 && isGrandLine(row))
        return Align::Centre;
    if (rules.captionAlign == CaptionAlignRule::CentreUncoded && row.value("ma_hieu").isNull())
        return Align::Centre;
    return Align::Left;
}

bool RowPresentation::columnLocked(const RowRules& rules, std::string_view field, int quarter) {
    // With lockBelowQuarter at 4, the listed columns are locked in quarters 1 to 3 and open in
    // quarter 4.
    if (quarter >= rules.lockBelowQuarter)
        return false;
    return std::any_of(rules.lockedColumns.begin(), rules.lockedColumns.end(),
                       [&](const std::string& c) { return sameFieldName(c, field); });
}
