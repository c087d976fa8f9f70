#pragma once
#include <QString>

#include <optional>

struct CatalogueDescriptor;
class TWzKbmMemTable;

// The checks a catalogue form makes before it posts the current record.
class CatalogueRecordCheck {
public:
    struct Fault {
        QString field;   // the box to focus; empty when the focus stays where it is
        QString message; // shown as an error
    };

    // The first failing check of the table's current row: the descriptor's required fields in order (null
    // or an empty text fails, blanks pass), then for the chart of accounts the balance form, the account
    // kind and the in-balance flag, each a non-empty part of its letters.
    static std::optional<Fault> validateRecord(const CatalogueDescriptor& descriptor,
                                               const TWzKbmMemTable& row);
};
