#pragma once
#include "fielddef.h"

#include <string>
#include <utility>

// A column of a table a test builds by hand: its name and type, and whether a row must fill it and how many
// characters it holds (0: unbounded).
inline FieldDef field(std::string name, ValueType type = ValueType::Text, bool required = false,
                      int size = 0) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.required = required;
    f.size = size;
    return f;
}
