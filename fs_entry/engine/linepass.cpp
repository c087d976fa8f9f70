/*
 * Recalculates the computed lines of a statement from their formulas. It gives each line a role,
 * resolves the formula codes to row positions, and sorts the computed lines so that each comes
 * after those it reads. The arithmetic then runs on an in-memory copy of the amounts, and only
 * afterwards are differing cells written back. A cycle, or an amount that is no number, therefore
 * stops the pass before the table is touched. Row positions index the lines, the ranks and the
 * amounts alike, so the rows must not move during the pass.
 */
#include "linepass.h"

#include "lineamount.h"

#include "fielddef.h"
#include "formulaterms.h"
#include "textfold.h"
#include "twzkbmmemtable.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace {

// Fixed lines keep their stored amounts and are only read. The other three roles are computed and
// take part in the sort, though Zero and Null lines depend on nothing.
enum class LineRole { Fixed, Formula, Zero, Null };

struct Line {
    LineRole role = LineRole::Fixed;
    std::string code;
    std::vector<std::pair<bool, std::vector<int>>> terms; // add?, the lines the term names
    std::vector<int> dependsOn;                           // computed lines among them
};

std::string textOf(const TWzKbmMemTable::RowView& row, int field) {
    return field < 0 ? std::string() : row[field].toText();
}

// Index and lookup must both go through this key, or codes that differ only in case would miss
// each other under the folding modes.
std::string matchKey(const std::string& code, FormulaMatch match) {
    return match == FormulaMatch::FirstExact ? code : foldCase(code);
}

// A cycle among the lines left over by the topological sort, as "a → b → a".
std::string describeCycle(const std::vector<Line>& lines, const std::vector<bool>& left) {
    int start = 0;
    while (!left[static_cast<std::size_t>(start)])
        ++start;
    std::vector<int> path;
    std::vector<int> seenAt(lines.size(), -1);
    int at = start;
    // Each line left over still waits for another one left over, so the walk can always go on
    // until it meets a line twice. It may start outside the loop: 100 → 110 → 120 → 110 is
    // reported from the first 110, without the 100.
    while (seenAt[static_cast<std::size_t>(at)] < 0) {
        seenAt[static_cast<std::size_t>(at)] = static_cast<int>(path.size());
        path.push_back(at);
        for (int next : lines[static_cast<std::size_t>(at)].dependsOn)
            if (left[static_cast<std::size_t>(next)]) {
                at = next;
                break;
            }
    }
    std::string text = "Công thức bị vòng: ";
    for (std::size_t i = static_cast<std::size_t>(seenAt[static_cast<std::size_t>(at)]); i < path.size(); ++i)
        text += lines[static_cast<std::size_t>(path[i])].code + " → ";
    return text + lines[static_cast<std::size_t>(at)].code;
}

} // namespace

LinePass::Result LinePass::run(TWzKbmMemTable& table, const FormulaSpec& spec) {
    Result result;
    table.CheckBrowseMode();
    const int count = table.RecordCount();
    const int codeField = table.FindField(spec.codeField);
    const int formulaField = table.FindField(spec.formulaField);
    const int kindField = table.FindField(spec.kindField);
    const int orderField = table.FindField(spec.orderField);
    std::vector<int> columns;
    for (const auto& name : spec.columns)
        columns.push_back(table.FieldIndex(name));

    // Lines in ma_ct order: the order of "first match" and of ties.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::vector<std::string> orderKey(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        order[static_cast<std::size_t>(p)] = p;
        orderKey[static_cast<std::size_t>(p)] = textOf(table.RowAt(p), orderField);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return orderKey[static_cast<std::size_t>(a)] < orderKey[static_cast<std::size_t>(b)];
    });
    // The inverse of `order`: from a row position to its place in the sorted sequence, which the
    // queue below compares.
    std::vector<int> rank(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        rank[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] = r;

    std::vector<Line> lines(static_cast<std::size_t>(count));
    std::unordered_map<std::string, std::vector<int>> byCode;
    // Visiting rows in sorted order makes the front of each code's list the first match, wherever
    // the row stands in the table.
    for (int p : order) {
        auto row = table.RowAt(p);
        Line& line = lines[static_cast<std::size_t>(p)];
        std::string code = textOf(row, codeField);
        line.code = code.empty() ? textOf(row, orderField) : code;
        if (codeField >= 0 && !row[codeField].isNull())
            byCode[matchKey(code, spec.match)].push_back(p);
        bool isK = textOf(row, kindField) == "K";
        bool hasFormula = !textOf(row, formulaField).empty();
        // A line that has a formula but is not of kind K stays Fixed unless the spec accepts any
        // line with a formula; its stored amount is then used as it is.
        if (hasFormula && (isK || spec.lines == FormulaLines::AnyWithFormula))
            line.role = LineRole::Formula;
        else if (!hasFormula && isK && spec.kWithoutFormula != KWithoutFormula::Keep)
            line.role = spec.kWithoutFormula == KWithoutFormula::Zero ? LineRole::Zero : LineRole::Null;
    }

    // This needs a second loop because a formula may name a line further down, whose role and code
    // must be known first.
    for (int p = 0; p < count; ++p) {
        Line& line = lines[static_cast<std::size_t>(p)];
        if (line.role != LineRole::Formula)
            continue;
        auto terms = FormulaTerms::parse(textOf(table.RowAt(p), formulaField), spec.wholeTerms);
        for (const auto& notice : terms.notices())
            result.notices.push_back({line.code, notice});
        for (const auto& term : terms.terms()) {
            std::vector<int> targets;
            if (!term.code.empty()) {
                auto it = byCode.find(matchKey(term.code, spec.match));
                if (it != byCode.end()) {
                    if (spec.match == FormulaMatch::SumAll)
                        targets = it->second;
                    else
                        targets.push_back(it->second.front());
                }
            }
            for (int t : targets)
                if (lines[static_cast<std::size_t>(t)].role != LineRole::Fixed)
                    line.dependsOn.push_back(t);
            // A term whose code finds no line is kept with no targets and adds 0.
            line.terms.emplace_back(term.add, std::move(targets));
        }
    }

    // Kahn's sort; the ready line that comes first in ma_ct order goes first.
    std::vector<int> pending(static_cast<std::size_t>(count), 0);
    std::vector<std::vector<int>> dependants(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p)
        for (int d : lines[static_cast<std::size_t>(p)].dependsOn) {
            // A line named twice in one formula is counted twice here and also listed twice among
            // the dependants, so the count still gets down to 0.
            ++pending[static_cast<std::size_t>(p)];
            dependants[static_cast<std::size_t>(d)].push_back(p);
        }
    // The priority queue puts its greatest element on top, so the comparison is reversed to bring
    // out the lowest rank.
    auto later = [&](int a, int b) {
        return rank[static_cast<std::size_t>(a)] > rank[static_cast<std::size_t>(b)];
    };
    std::priority_queue<int, std::vector<int>, decltype(later)> ready(later);
    int computed = 0;
    for (int p = 0; p < count; ++p)
        if (lines[static_cast<std::size_t>(p)].role != LineRole::Fixed) {
            ++computed;
            if (pending[static_cast<std::size_t>(p)] == 0)
                ready.push(p);
        }
    std::vector<int> sequence;
    while (!ready.empty()) {
        int p = ready.top();
        ready.pop();
        sequence.push_back(p);
        for (int d : dependants[static_cast<std::size_t>(p)])
            if (--pending[static_cast<std::size_t>(d)] == 0)
                ready.push(d);
    }
    // Lines on a cycle, and lines that depend on one, never reach a pending count of 0 and so are
    // absent from the sequence.
    if (static_cast<int>(sequence.size()) < computed) {
        std::vector<bool> left(static_cast<std::size_t>(count), false);
        for (int p = 0; p < count; ++p)
            left[static_cast<std::size_t>(p)] = lines[static_cast<std::size_t>(p)].role != LineRole::Fixed &&
                                                pending[static_cast<std::size_t>(p)] > 0;
        result.error = describeCycle(lines, left);
        table.First();
        return result;
    }

    const std::size_t width = columns.size();
    // Per computed column: the columns a named line contributes (itself unless derived), and whether
    // the K rule sets it.
    std::vector<std::vector<std::size_t>> readFrom(width);
    // With no K columns named, the K rule covers every column; otherwise only those named. Formula
    // lines ignore this and compute all columns.
    std::vector<bool> kRule(width, spec.kColumns.empty());
    for (std::size_t c = 0; c < width; ++c) {
        readFrom[c] = {c};
        for (const auto& d : spec.derived) {
            if (!sameFieldName(d.column, spec.columns[c]))
                continue;
            // A derived column reads other columns of the named lines in place of its own. Those
            // lines come earlier in the sequence, so their columns are already final.
            readFrom[c].clear();
            for (const auto& from : d.from)
                for (std::size_t k = 0; k < width; ++k)
                    if (sameFieldName(from, spec.columns[k]))
                        readFrom[c].push_back(k);
        }
        for (const auto& k : spec.kColumns)
            if (sameFieldName(k, spec.columns[c]))
                kRule[c] = true;
    }
    // One flat block, row by row: with 3 columns, column 1 of row 2 is at 2 * 3 + 1 = 7.
    std::vector<Decimal> amounts(static_cast<std::size_t>(count) * width);
    for (int p = 0; p < count; ++p) {
        auto row = table.RowAt(p);
        for (std::size_t c = 0; c < width; ++c)
            amounts[static_cast<std::size_t>(p) * width + c] = LineAmount(row[columns[c]]);
    }
    for (int p : sequence) {
        const Line& line = lines[static_cast<std::size_t>(p)];
        for (std::size_t c = 0; c < width; ++c) {
            if (line.role != LineRole::Formula) {
                // Null lines also count as 0 here, so totals that name them do not pick up the old
                // stored amount.
                if (kRule[c])
                    amounts[static_cast<std::size_t>(p) * width + c] = Decimal();
                continue;
            }
            Decimal sum;
            for (const auto& [add, targets] : line.terms) {
                Decimal term;
                for (int t : targets)
                    for (std::size_t k : readFrom[c])
                        term = term + amounts[static_cast<std::size_t>(t) * width + k];
                // Rounding happens per term, after its lines and columns are added up: two terms
                // of 10.4 give 10 + 10 = 20, where rounding the total of 20.8 would give 21.
                if (spec.roundTerms)
                    term = term.round(0);
                sum = add ? sum + term : sum - term;
            }
            amounts[static_cast<std::size_t>(p) * width + c] = sum;
        }
    }

    for (int p : sequence) {
        const Line& line = lines[static_cast<std::size_t>(p)];
        std::vector<std::pair<int, Value>> writes;
        auto row = table.RowAt(p);
        for (std::size_t c = 0; c < width; ++c) {
            const Value& now = row[columns[c]];
            if (line.role != LineRole::Formula && !kRule[c])
                continue;
            // Here a stored 0 is replaced by null and counts as a change, unlike in the comparison
            // below, where null and 0 are equal.
            if (line.role == LineRole::Null) {
                if (!now.isNull())
                    writes.emplace_back(columns[c], Value());
                continue;
            }
            const Decimal& want = amounts[static_cast<std::size_t>(p) * width + c];
            if (LineAmount(now) != want)
                writes.emplace_back(columns[c], Value(want));
        }
        // An edit is opened only when something differs, so an unchanged line gets no pending
        // change.
        if (writes.empty())
            continue;
        table.SetRecNo(p + 1);
        table.Edit();
        for (auto& [field, value] : writes)
            table.SetFieldValue(field, std::move(value));
        table.Post();
        result.changedCells += static_cast<int>(writes.size());
    }
    table.First();
    return result;
}

// Joins with line breaks between the notices only, so no notices give an empty text.
std::string LinePass::noticeText(const std::vector<Notice>& notices) {
    std::string text;
    for (const auto& n : notices) {
        if (!text.empty())
            text += '\n';
        text += "Dòng " + n.line + ": " + n.text;
    }
    return text;
}
