#pragma once
#include "value.h"

// An amount cell as an exact decimal: null counts as 0, whole numbers and exact decimals as they are.
// Raises DataError for a value that is no number.
Decimal LineAmount(const Value& value);
