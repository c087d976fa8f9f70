#pragma once
#include <QString>

#include <string_view>

struct FieldDef;

// The caption a grid, a list or a pick list shows over a field: the label the form gave it, else the
// program's caption for a column of that name (catalogue and system tables), else the name itself. No
// database column name reaches the user where the program knows the column.
QString FieldCaption(const FieldDef& field);
// The program's caption for a column name (any case); empty when it has none.
QString KnownFieldCaption(std::string_view name);
