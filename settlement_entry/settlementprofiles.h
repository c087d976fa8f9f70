#pragma once
#include "statementprofile.h"

#include <vector>

class ProfileRegistry;

// The settlement reports keyed in per subordinate unit, as profiles of the statement engine: part I of the
// B01.x reports as pivots (B01.1, B01.1a, B01.5, B01.5a, B01.9, B01.9a; B01.4 and B01.4a by fee item; B01.8
// and B01.8a by other funding source), B01.3 as lines with fixed columns, and part II of the B01.x reports as
// rows grouped by khoản and mục.
const std::vector<StatementProfile>& SettlementProfiles();
void AddSettlementProfiles(ProfileRegistry& registry);
