#pragma once
#include <string_view>

class TWzKbmMemTable;

// The ticks of the pickers: an integer column that is 1 for a chosen row and 0 otherwise, kept in the
// caller's own data set.
class TickedRows {
public:
    static constexpr std::string_view kField = "CHK";

    // Goes to the first row and on to the first ticked one; false (on the first row) when none is.
    static bool FindFirstTicked(TWzKbmMemTable& table);
    // Ticks every row, posting each, and comes back to the row that was current.
    static void TickAll(TWzKbmMemTable& table);
};
