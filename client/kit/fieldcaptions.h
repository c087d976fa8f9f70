#pragma once
#include <QString>
#include <QStringList>

#include <string_view>

struct FieldDef;

// The caption a grid, a list or a pick list shows over a field: the label the form gave it, else the
// program's caption for a column of that name (catalogue and system tables), else the name itself. No
// database column name reaches the user where the program knows the column.
QString FieldCaption(const FieldDef& field);
// The program's caption for a column name (any case); empty when it has none.
QString KnownFieldCaption(std::string_view name);
// The names of a column's coded values that the program knows (value i is names[i]: the kinds of unit of
// "loai_dv"); empty when it knows none. Lists show the name, never the code.
const QStringList& KnownValueNames(std::string_view column);
