/*
 * Upper-cases typed codes and looks for rows without one: the scan stops at the first null or
 * blank code, and a table without rows counts as complete.
 */
#include "mapcoderules.h"

#include "twzkbmmemtable.h"
#include "wztext.h"

QString MapCodeRules::TypedCode(const QString& text) {
    return UpperText(text);
}

bool MapCodeRules::AllRowsCoded(TWzKbmMemTable& table) {
    table.CheckBrowseMode();
    const int field = table.FieldIndex(kCodeField);
    bool complete = true;
    for (int row = 0; row < table.RecordCount() && complete; ++row) {
        const Value& code = table.RowAt(row)[field];
        complete = !code.isNull() && !TrimText(QString::fromStdString(code.toText())).isEmpty();
    }
    table.First();
    return complete;
}
