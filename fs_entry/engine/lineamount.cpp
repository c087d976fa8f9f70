/*
 * Reads a cell as a decimal, converting only values of another type.
 */
#include "lineamount.h"

Decimal LineAmount(const Value& value) {
    if (value.isNull())
        return Decimal();
    if (value.type() == ValueType::Decimal)
        return value.asDecimal();
    return value.convertTo(ValueType::Decimal).asDecimal();
}
