/*
 * Indexes the fetched rows by key text, then walks the lines and copies the matching row's columns
 * into each within one edit. Field indexes are looked up once before the walk, as pairs of fetched
 * and line field.
 */
#include "fetchmergeaction.h"

#include "cellrules.h"
#include "twzkbmmemtable.h"

#include <algorithm>
#include <unordered_map>

int FetchMergeAction::merge(TWzKbmMemTable& lines, TWzKbmMemTable& fetched, const Spec& spec) {
    lines.CheckBrowseMode();
    const int fetchedKey = fetched.FieldIndex(spec.key);
    std::unordered_map<std::string, int> firstRow;
    // Going backwards lets the earliest row overwrite later ones: with the same key in rows 2 and
    // 5, row 2 remains.
    for (int r = fetched.RecordCount() - 1; r >= 0; --r) {
        const Value& key = fetched.RowAt(r)[fetchedKey];
        if (!key.isNull())
            firstRow[key.toText()] = r;
    }
    std::vector<std::pair<int, int>> from, to; // field indexes: fetched, lines
    for (const auto& c : spec.columns)
        from.emplace_back(fetched.FieldIndex(c), lines.FieldIndex(c));
    const int lineKey = lines.FieldIndex(spec.key);
    int merged = 0;
    for (int p = 0; p < lines.RecordCount(); ++p) {
        const Value& key = lines.RowAt(p)[lineKey];
        if (key.isNull())
            continue;
        const std::string code = key.toText();
        if (std::find(spec.skipKeys.begin(), spec.skipKeys.end(), code) != spec.skipKeys.end())
            continue;
        auto it = firstRow.find(code);
        if (it == firstRow.end())
            continue;
        auto source = fetched.RowAt(it->second);
        lines.SetRecNo(p + 1);
        lines.Edit();
        for (auto [f, l] : from)
            lines.SetFieldValue(l, source[f]);
        // The rules start after the last column is copied, so a rule with several sources never
        // mixes new figures with old ones.
        for (const auto& c : spec.columns)
            CellRules::apply(lines, spec.cellRules, c, spec.quarter);
        lines.Post();
        ++merged;
    }
    lines.First();
    return merged;
}
