#pragma once
#include "statementprofile.h"

#include <string>
#include <vector>

class TWzKbmMemTable;

// Copies figures that the server derived for a statement into the editor's lines: each line takes the
// columns of the first fetched row whose key equals the line's own exactly (case and all), nulls included;
// lines without such a row, and lines whose key is skipped, keep their amounts. The copies are edits of the
// lines like typed amounts (nothing is saved): the given cell rules run on each copied line as after typing.
// Both tables must be open; the lines' cursor ends on the first line. Errors of the tables raise DataError.
class FetchMergeAction {
public:
    struct Spec {
        std::string key;                  // matched field, in the lines and in the fetched rows
        std::vector<std::string> columns; // copied
        std::vector<std::string> skipKeys;
        std::vector<CellRule> cellRules;
        int quarter = 0; // for the cell rules
    };

    // Returns the number of lines that took a row.
    static int merge(TWzKbmMemTable& lines, TWzKbmMemTable& fetched, const Spec& spec);
};
