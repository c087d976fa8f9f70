#pragma once
#include "statementprofile.h"

#include <string>
#include <vector>

// The three kinds of column the profiles are made of.
ColumnSpec HiddenColumn(const char* field); // carried, never shown or written by hand
ColumnSpec TextColumn(const char* field, const char* caption, int width); // shown and editable
ColumnSpec MoneyColumn(const char* field, const char* caption, std::vector<std::string> bands = {});
