#pragma once
#include "statementprofile.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TWzKbmMemTable;

// Applies a profile's cell rules to the current row after one of its cells was edited. The table must be in
// Edit or Insert state; targets are set only when their value changes. A null source counts as 0.
class CellRules {
public:
    // Returns the fields that were set.
    static std::vector<std::string> apply(TWzKbmMemTable& table, const std::vector<CellRule>& rules,
                                          std::string_view editedField, int quarter);
    // Every rule on every line, whatever its triggers (through Edit/Post, lines left as they are when nothing
    // changes). Returns the number of cells set.
    static int applyEveryLine(TWzKbmMemTable& table, const std::vector<CellRule>& rules, int quarter);
    // On every line each target takes its source, an empty source giving 0. Returns the number of cells set.
    static int copyEveryLine(TWzKbmMemTable& table,
                             const std::vector<std::pair<std::string, std::string>>& copies);
};
