#pragma once
#include "statementprofile.h"

#include <string>
#include <vector>

class TWzKbmMemTable;

// The formula pass over the lines of an open table. Computed lines are evaluated in dependency order (ties
// in `ma_ct` order), so a total that names a later total is right after one pass; with formulas that only
// name earlier lines this is the plain top-to-bottom pass. A null amount counts as 0. Only cells whose
// value changes are written (a null and a 0 count as the same), through Edit/Post like typed amounts, so a
// statement that already adds up stays without pending changes. The cursor ends on the first line.
// A circular formula changes nothing and is reported. Errors of the table raise DataError.
class LinePass {
public:
    struct Notice {
        std::string line; // the line's code (ma_hieu, else ma_ct)
        std::string text;
    };
    struct Result {
        std::string error; // "Công thức bị vòng: 110 → 120 → 110"; empty when the pass ran
        int changedCells = 0;
        std::vector<Notice> notices;
        bool ok() const { return error.empty(); }
    };

    static Result run(TWzKbmMemTable& table, const FormulaSpec& spec);
    // The notices as one message, a line each.
    static std::string noticeText(const std::vector<Notice>& notices);
};
