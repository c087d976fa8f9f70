#pragma once
#include "statementprofile.h"

class TWzKbmMemTable;

// Puts fetched amounts into the lines of an open table as a TransferSpec says (the cumulative and year
// transfers of the settlement editors). Only cells whose value changes are written, through Edit/Post; the
// cursor ends on the first line. Raises DataError for a field that either table lacks or an amount that is
// no number, before anything is written.
class LineTransfer {
public:
    // Returns the fetched rows that found a line (with no fetched row: 0).
    static int run(TWzKbmMemTable& lines, const TWzKbmMemTable& rows, const TransferSpec& spec);
};
