#pragma once
#include "statementprofile.h"

#include <string_view>
#include <vector>

// The financial statements keyed in line by line (B01, B02, B03a) and the trial balance.
const std::vector<StatementProfile>& BctcProfiles();
// The profile of a report code ("B01TC", "B02TC", "B03TC", "B03ATC", "CDTK"); null when none.
const StatementProfile* FindBctcProfile(std::string_view reportCode);
