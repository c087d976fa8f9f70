#pragma once
#include "twzkbmmemtable.h"

// The header-parameter table (mThamSo) that report forms fill with the unit's names, signatories and dates
// before printing: 26 fields, open and empty, without cached updates.
TWzKbmMemTable makeThamSoTable();
