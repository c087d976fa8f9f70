#pragma once
#include "decimal.h"

#include <QString>

#include <optional>

// How the system-parameter dialog stores a value in `kveth.sysvar.varvalue` (always text) and reads it back,
// by the parameter's type: "S" text, "N" number, "I" integer, "RG" choice of a radio group. Numbers are
// written with "." before the decimals whatever the display format, so stored values never depend on it.
class SysvarValues {
public:
    // "S": the edit's text without the blanks around it; read back as it is.
    static QString FromText(const QString& text);
    // "N": "1234.5"; read back as 0 when the text is no number.
    static QString FromNumber(const Decimal& number);
    static Decimal ToNumber(const QString& stored);
    // "I": the integer in decimal; nullopt when the stored text is no integer.
    static QString FromInteger(int value);
    static std::optional<int> ToInteger(const QString& stored);
    // "RG": the selected item's index plus one; nullopt when the stored text names no item of `itemCount`.
    static QString FromChoice(int index);
    static std::optional<int> ToChoice(const QString& stored, int itemCount);
};
