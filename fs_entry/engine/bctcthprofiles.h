#pragma once
#include "statementprofile.h"

#include <vector>

// The consolidating unit's own statements and worksheet: the B01–B04 statements sent up by intermediate
// units (kept per unit and quarter in b0tc), the consolidated B03 and B04 (b0tcth) and the S02/BTH worksheet.
// Apart from the line statements of the subordinate units, since their report codes repeat those of the
// consolidated statements.
// Their report codes repeat those of the consolidated statements: the registry finds them by launcher name.
const std::vector<StatementProfile>& BctcThProfiles();
