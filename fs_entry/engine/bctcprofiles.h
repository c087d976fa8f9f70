#pragma once
#include "statementprofile.h"

#include <vector>

// The financial statements keyed in line by line (B01, B02, B03a) and the trial balance.
const std::vector<StatementProfile>& BctcProfiles();

class ProfileRegistry;
// Adds these and the consolidating unit's statements (BctcThProfiles) to the registry.
void AddStatementProfiles(ProfileRegistry& registry);
