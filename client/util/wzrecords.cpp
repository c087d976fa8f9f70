/*
 * Copies rows between two in-memory tables, pairing fields by name or by position. CopyAllRecords
 * walks the source cursor, opens a destination row for each source row and posts it; CopyOneRecord
 * fills that row, first asking skipped whether a field is to be left out. Fields paired by name go
 * through copyFieldByName, which cleans up text. The positional path hands values over untouched
 * and makes no use of tcvn3.
 */
#include "wzrecords.h"

#include "wztext.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace {

bool skipped(const std::string& skipList, const std::string& fieldName) {
    std::string upper = fieldName;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // Whole names only: "DV;" must not match inside "MA_DV;".
    const std::string wanted = ";" + upper + ";";
    // The ";" put in front lets the first name match as well: "GHI_CHU;ID;" becomes
    // ";GHI_CHU;ID;". A last name without its closing ";" is not found, so that field is copied.
    std::string list = ";" + skipList;
    std::transform(list.begin(), list.end(), list.begin(), [](unsigned char c) { return std::toupper(c); });
    return list.find(wanted) != std::string::npos;
}

// By name, text gets the care of typed-in data: cut to the field, trimmed, blanks never overwrite.
void copyFieldByName(const TWzKbmMemTable& source, int sourceIndex, TWzKbmMemTable& destination,
                     int destinationIndex, bool tcvn3) {
    const FieldDef& target = destination.FieldDefs()[size_t(destinationIndex)];
    const Value& value = source.FieldValue(sourceIndex);
    if (target.type != ValueType::Text) {
        destination.SetFieldValue(destinationIndex, value);
        return;
    }
    QString text = QString::fromStdString(value.toText());
    // Cutting comes before trimming, so leading blanks use up the field's length: with size 3, "
    // ABC" is cut to "  A" and ends as "A".
    if (target.size > 0 && text.size() > target.size)
        text.truncate(target.size);
    text = TrimText(text);
    if (text.isEmpty())
        return;
    destination.SetFieldValue(destinationIndex, (tcvn3 ? Tcvn3ToUnicode(text) : text).toStdString());
}

} // namespace

bool CopyOneRecord(TWzKbmMemTable& source, TWzKbmMemTable& destination, bool byName,
                   const std::string& skipList, bool tcvn3) {
    if (!destination.Active() || !source.Active())
        return false;
    // The row stays in edit mode on return; posting or cancelling it is up to the caller, as
    // CopyAllRecords does.
    destination.Edit();
    if (byName) {
        for (int i = 0; i < source.FieldCount(); ++i) {
            const std::string& name = source.FieldDefs()[size_t(i)].name;
            if (skipped(skipList, name))
                continue;
            const int target = destination.FindField(name);
            if (target >= 0)
                copyFieldByName(source, i, destination, target, tcvn3);
        }
    } else {
        // By position the narrower table sets the limit; surplus fields on either side are left
        // alone.
        const int count = std::min(source.FieldCount(), destination.FieldCount());
        for (int i = 0; i < count; ++i) {
            if (!skipped(skipList, source.FieldDefs()[size_t(i)].name))
                destination.SetFieldValue(i, source.FieldValue(i));
        }
    }
    return true;
}

void CopyAllRecords(TWzKbmMemTable& source, TWzKbmMemTable& destination, bool byName,
                    const std::string& skipList, bool tcvn3) {
    source.First();
    while (!source.Eof()) {
        destination.Append();
        try {
            CopyOneRecord(source, destination, byName, skipList, tcvn3);
            destination.Post();
        } catch (...) {
            // The half-filled row must go before the error travels on, or the destination would be
            // left in the middle of an append.
            destination.Cancel();
            throw;
        }
        source.Next();
    }
}
