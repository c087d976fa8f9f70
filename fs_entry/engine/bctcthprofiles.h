#pragma once
#include "statementprofile.h"

#include <string_view>
#include <vector>

// The consolidating unit's own statements and worksheet: the B01–B04 statements sent up by intermediate
// units (kept per unit and quarter in b0tc), the consolidated B03 and B04 (b0tcth) and the S02/BTH worksheet.
// Apart from the line statements of the subordinate units, since their report codes repeat those of the
// consolidated statements.
const std::vector<StatementProfile>& BctcThProfiles();
// The profile whose launcher is named so ("TvB03TCTH0Form"); null when none.
const StatementProfile* FindBctcThProfile(std::string_view launcherName);
