#include "cellrules.h"

#include "lineamount.h"

#include "fielddef.h"
#include "twzkbmmemtable.h"

#include <algorithm>

std::vector<std::string> CellRules::apply(TWzKbmMemTable& table, const std::vector<CellRule>& rules,
                                          std::string_view editedField, int quarter) {
    std::vector<std::string> set;
    for (const auto& rule : rules) {
        if (quarter >= rule.onlyBelowQuarter || rule.sources.empty())
            continue;
        if (std::none_of(rule.triggers.begin(), rule.triggers.end(),
                         [&](const std::string& t) { return sameFieldName(t, editedField); }))
            continue;
        Value want;
        if (rule.kind == CellRuleKind::Copy) {
            want = table.FieldValue(rule.sources.front());
        } else {
            Decimal sum = LineAmount(table.FieldValue(rule.sources.front()));
            for (std::size_t i = 1; i < rule.sources.size(); ++i) {
                Decimal v = LineAmount(table.FieldValue(rule.sources[i]));
                sum = rule.kind == CellRuleKind::Sum ? sum + v : sum - v;
            }
            want = sum;
        }
        const Value& now = table.FieldValue(rule.target);
        bool same = want.isNull() ? now.isNull() : (!now.isNull() && LineAmount(now) == LineAmount(want));
        if (same)
            continue;
        table.SetFieldValue(rule.target, want);
        set.push_back(rule.target);
    }
    return set;
}
