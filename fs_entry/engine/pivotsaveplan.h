#pragma once
#include "pivot.h"

#include <cstdint>
#include <string>
#include <vector>

class TWzKbmMemTable;

// The key every stored row of a pivot carries besides its line and column.
struct PivotRowKey {
    std::string maDv2;
    int nam = 0;
    int qui = 0;
    std::string maDv;
    std::string maBc;   // written where the stored rows have a report code
    std::string second; // the second key PivotSpec names (ma_dt), when it has one
};

// What a pivot's save writes: for every line and every ticked column, the stored row of that pair is
// updated where one of its amounts differs from the cell (its id kept), or a row is added when there is none
// (empty cells included, written as null). Unticked columns are left alone, and nothing is deleted. Made
// against the stored rows as they are in the database now, then written into them as edits and appends, so
// that one resolve carries the whole save.
class PivotSavePlan {
public:
    struct Pair {
        int storedRow; // 0-based row of the stored rows; -1 for a pair to add
        int line;      // table row
        int column;
    };

    static PivotSavePlan Make(const Pivot& pivot, const TWzKbmMemTable& table, const TWzKbmMemTable& stored);

    const std::vector<Pair>& Updates() const { return updates_; }
    const std::vector<Pair>& Inserts() const { return inserts_; }
    bool Empty() const { return updates_.empty() && inserts_.empty(); }

    // Edits the stored rows of the updates and appends the inserts, which take `ids` in order (one each).
    // Raises DataError when the ids do not match the inserts.
    void ApplyTo(TWzKbmMemTable& stored, const Pivot& pivot, const TWzKbmMemTable& table,
                 const std::vector<std::int64_t>& ids, const PivotRowKey& key) const;

private:
    std::vector<Pair> updates_;
    std::vector<Pair> inserts_;
};
