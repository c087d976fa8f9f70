#pragma once
#include "value.h"

#include <cstdint>
#include <string>
#include <string_view>

// True when two field or parameter names are the same regardless of ASCII case ("MA_DV2" = "ma_dv2").
bool sameFieldName(std::string_view a, std::string_view b);

// The definition of one column of a data set, as the server describes it and the resolver needs it.
struct FieldDef {
    std::string name;
    ValueType type = ValueType::Text;
    std::int32_t size = 0;      // characters of varchar(n), 0 = unbounded
    std::int32_t precision = 0; // numeric(p, s)
    std::int32_t scale = 0;
    std::string originTable; // schema-qualified table the column comes from; empty for computed columns
    std::string originColumn;
    bool required = false; // a row may not be posted with this field null
    bool readOnly = false; // shown but never written back
    bool key = false;      // part of the row's key
    // How grids show the field (set by the form after each open; not sent over the wire).
    std::string displayLabel; // column caption; the name when empty
    int displayWidth = 0;     // width in characters; 0 = the view decides
    bool visible = true;      // false hides the column from grids

    bool nameIs(std::string_view other) const { return sameFieldName(name, other); }
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};
