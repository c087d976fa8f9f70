#pragma once
#include "twzkbmmemtable.h"

#include <string>

// Copying rows between memory tables (a fetched result into a working table of a report or an editor).
// skipList names fields that are not copied, each followed by ";" ("GHI_CHU;ID;"), in any letter case.
// tcvn3 converts copied text from TCVN3 to Unicode. Both tables must be open; bad values raise DataError.

// Appends one destination row for each visible source row, from the source's first row on, and posts it.
// byName: fields pair up by name (a destination field the source lacks stays null); otherwise by position.
// A row that cannot be posted is dropped from the destination and its error raised.
void CopyAllRecords(TWzKbmMemTable& source, TWzKbmMemTable& destination, bool byName = true,
                    const std::string& skipList = {}, bool tcvn3 = false);

// Copies the source's current row into the destination's current row, putting the destination into edit
// mode (on an empty destination a new row). By name, text fields take the source's text cut to the field's
// length and trimmed, and an empty result leaves them as they are; every other copy takes the value as it is.
// False when the destination is not open.
bool CopyOneRecord(TWzKbmMemTable& source, TWzKbmMemTable& destination, bool byName = true,
                   const std::string& skipList = {}, bool tcvn3 = false);
