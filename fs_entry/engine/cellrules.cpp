/*
 * Derives target cells from source cells of the same row and writes them only where the value
 * differs. One entry serves a single edited field and works on the current row, whose edit the
 * caller has already opened. The other two walk the table and open and close the edit on each line
 * themselves. Rules run in list order, so a later rule reads what an earlier one has just set.
 */
#include "cellrules.h"

#include "lineamount.h"

#include "fielddef.h"
#include "twzkbmmemtable.h"

#include <algorithm>

namespace {

// The value a rule gives its target on the current row.
Value wanted(const TWzKbmMemTable& table, const CellRule& rule) {
    // A copy hands the source on untouched, so a null stays null; the arithmetic below turns a
    // null into 0.
    if (rule.kind == CellRuleKind::Copy)
        return table.FieldValue(rule.sources.front());
    Decimal sum = LineAmount(table.FieldValue(rule.sources.front()));
    // Without Sum the further sources are taken off the first: 100, 30 and 20 give 50. The `less`
    // fields are then subtracted for either kind.
    for (std::size_t i = 1; i < rule.sources.size(); ++i) {
        Decimal v = LineAmount(table.FieldValue(rule.sources[i]));
        sum = rule.kind == CellRuleKind::Sum ? sum + v : sum - v;
    }
    for (const auto& field : rule.less)
        sum = sum - LineAmount(table.FieldValue(field));
    return sum;
}

// A null target does not match a wanted 0, so the 0 gets written; two nulls do match.
bool sameValue(const Value& now, const Value& want) {
    return want.isNull() ? now.isNull() : (!now.isNull() && LineAmount(now) == LineAmount(want));
}

// A limit of 4 lets quarters 1 to 3 through. The test for sources has to precede `wanted`, which
// takes the first source unconditionally.
bool applies(const CellRule& rule, int quarter) {
    return quarter < rule.onlyBelowQuarter && !rule.sources.empty();
}

// Runs `setRow` on every line in an edit that is posted, or cancelled when it set nothing.
template <typename SetRow> int everyLine(TWzKbmMemTable& table, SetRow setRow) {
    table.CheckBrowseMode();
    int set = 0;
    for (int r = 0; r < table.RecordCount(); ++r) {
        table.SetRecNo(r + 1);
        table.Edit();
        const int here = setRow();
        if (here > 0)
            table.Post();
        else
            table.Cancel();
        set += here;
    }
    table.First();
    return set;
}

} // namespace

std::vector<std::string> CellRules::apply(TWzKbmMemTable& table, const std::vector<CellRule>& rules,
                                          std::string_view editedField, int quarter) {
    std::vector<std::string> set;
    for (const auto& rule : rules) {
        if (!applies(rule, quarter))
            continue;
        // Triggers are compared with the edited field alone. A target set here fires no further
        // rule, so a rule that depends on it must list the edited field as well.
        if (std::none_of(rule.triggers.begin(), rule.triggers.end(),
                         [&](const std::string& t) { return sameFieldName(t, editedField); }))
            continue;
        Value want = wanted(table, rule);
        if (sameValue(table.FieldValue(rule.target), want))
            continue;
        table.SetFieldValue(rule.target, want);
        set.push_back(rule.target);
    }
    return set;
}

int CellRules::applyEveryLine(TWzKbmMemTable& table, const std::vector<CellRule>& rules, int quarter) {
    return everyLine(table, [&] {
        int here = 0;
        for (const auto& rule : rules) {
            if (!applies(rule, quarter))
                continue;
            Value want = wanted(table, rule);
            if (sameValue(table.FieldValue(rule.target), want))
                continue;
            table.SetFieldValue(rule.target, want);
            ++here;
        }
        return here;
    });
}

int CellRules::copyEveryLine(TWzKbmMemTable& table,
                             const std::vector<std::pair<std::string, std::string>>& copies) {
    return everyLine(table, [&] {
        int here = 0;
        for (const auto& [target, source] : copies) {
            const Value want = LineAmount(table.FieldValue(source));
            const Value now = table.FieldValue(target);
            // The null test lets a 0 from an empty source replace an empty target.
            if (!now.isNull() && LineAmount(now) == want.asDecimal())
                continue;
            table.SetFieldValue(target, want);
            ++here;
        }
        return here;
    });
}
