#pragma once
#include "statementprofile.h"

#include <string>
#include <vector>

// The three kinds of column the profiles are made of: carried but never shown or typed into, shown text
// that can be edited, and exact amounts shown ",0;(,0)".
ColumnSpec HiddenColumn(const char* field);
ColumnSpec TextColumn(const char* field, const char* caption, int width);
ColumnSpec MoneyColumn(const char* field, const char* caption, std::vector<std::string> bands = {});
