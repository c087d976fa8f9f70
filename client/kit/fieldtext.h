#pragma once
#include "decimal.h"
#include "fielddef.h"
#include "value.h"

#include <QString>
#include <QVariant>

// How the screens show and read field values: amounts in the Vietnamese layout ("1.234,56"), dates as
// "dd/MM/yyyy", codes and years as plain digits. Reading raises DataError with a Vietnamese message.

// The text of a value as grids show it; `amounts` applies to Decimal fields.
QString FieldDisplayText(const Value& value, const FieldDef& field,
                         const Decimal::DisplayFormat& amounts = {});
// The text an editor starts with (amounts without their display format, so zero is "0").
QString FieldEditText(const Value& value, const FieldDef& field);
// A typed text as a value of the field's type; blank text is null.
Value ParseFieldText(const QString& text, const FieldDef& field);
// What an editor or a check box hands back (text, number, bool, date), as a value of the field's type.
Value FieldValueFromVariant(const QVariant& variant, const FieldDef& field);
// True for fields whose values are numbers (right-aligned).
bool IsNumericField(const FieldDef& field);
