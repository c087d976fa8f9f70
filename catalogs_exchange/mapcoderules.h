#pragma once
#include <QString>

class TWzKbmMemTable;

// The rules of the code-map dialogs, apart from their windows.
class MapCodeRules {
public:
    static constexpr const char* kCodeField = "MA_CHUAN";

    // What the standard-code cell holds for a typed text: upper case, as the catalogue's codes are.
    static QString TypedCode(const QString& text);
    // True when every row has a standard code (not null, not empty once characters up to 32 are trimmed).
    // The scan starts at the first row and the table is left on its first row.
    static bool AllRowsCoded(TWzKbmMemTable& table);
};
