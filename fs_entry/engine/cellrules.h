#pragma once
#include "statementprofile.h"

#include <string_view>
#include <vector>

class TWzKbmMemTable;

// Applies a profile's cell rules to the current row after one of its cells was edited. The table must be in
// Edit or Insert state; targets are set only when their value changes. A null source counts as 0.
class CellRules {
public:
    // Returns the fields that were set.
    static std::vector<std::string> apply(TWzKbmMemTable& table, const std::vector<CellRule>& rules,
                                          std::string_view editedField, int quarter);
};
