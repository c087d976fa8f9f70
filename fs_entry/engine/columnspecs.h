#pragma once
#include "statementprofile.h"

#include <initializer_list>
#include <string>
#include <vector>

// The three kinds of column the profiles are made of: carried but never shown or typed into, shown text
// that can be edited, and exact amounts shown ",0;(,0)".
ColumnSpec HiddenColumn(const char* field);
ColumnSpec TextColumn(const char* field, const char* caption, int width);
ColumnSpec MoneyColumn(const char* field, const char* caption, std::vector<std::string> bands = {});
// Hidden columns of these fields.
std::vector<ColumnSpec> HiddenColumns(std::initializer_list<const char*> fields);
// The hidden report row key every stored statement line carries (id, ma_dv2, ma_dv, qui, nam, ma_bc, ma_ct),
// then the further hidden fields given.
std::vector<ColumnSpec> RowKeyColumns(std::initializer_list<const char*> further = {});
