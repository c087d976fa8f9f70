#pragma once
#include <string_view>

class TWzKbmMemTable;

// Where an editor opened at a line found by a cross-check stands: B04TC lines are sought by ma_ct (its
// first three characters when the exact line is a computed or formula line and they name a line); the other
// reports by ma_hieu, then forward to the first line that is keyed in (not "K", no formula), stopping at the
// last line.
// Returns the 0-based row; 0 when the code is not there.
class StatementLineLocator {
public:
    static int find(const TWzKbmMemTable& table, std::string_view reportCode, std::string_view lineCode);
};
