/*
 * Evaluates the parsed rules over the cells of one report and sorts the failures into balance
 * errors and warnings. KiemTraRule() sums both sides through sumOf(), which fetches referenced
 * cells with valueOf() by way of the section map and the cell store. Rules and sections are held
 * by reference and must outlive the checker. Each call builds its own result.
 */
#include "tktrulecheck.h"

#include "tkttext.h"

#include <pugixml.hpp>

#include <cstdint>

TktRuleCheck::TktRuleCheck(const TktRules& rules, const SheetSectionMap& sections)
    : rules_(rules), sections_(sections) {}

TktRuleCheckResult TktRuleCheck::KiemTraRule(const pugi::xml_node& document) const {
    return KiemTraRule(TktCellStore::collect(document));
}

TktRuleCheckResult TktRuleCheck::KiemTraRule(const TktCellStore& cells) const {
    TktRuleCheckResult result;
    // Collected apart so that the log can show the errors before the warnings, each list in rule
    // order.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    result.log.push_back("=== KIỂM TRA RULE TKT TT108 (" + std::to_string(rules_.size()) + " rule) ===");
    for (const TktRules::Rule& rule : rules_.rules()) {
        const TktRuleExpression& expression = rule.parsed;
        // A rule without a comparison is counted as skipped, so passed, skipped, lSoLoi and
        // lSoCanhBao add up to the number of rules.
        if (expression.op() == TktRuleExpression::Operator::None) {
            ++result.skipped;
            continue;
        }
        long long left = sumOf(expression.left(), cells);
        long long right = sumOf(expression.right(), cells);
        if (expression.holds(left, right)) {
            ++result.passed;
            continue;
        }
        // Only a failed "==" is an error; any other failed comparison is a warning. Each failure
        // adds two lines, the message and the expression, so the counters count rules, not lines.
        bool balance = expression.op() == TktRuleExpression::Operator::Equal;
        std::vector<std::string>& list = balance ? errors : warnings;
        (balance ? result.lSoLoi : result.lSoCanhBao)++;
        list.push_back(std::string(balance ? "  [LỖI CÂN ĐỐI] " : "  [CẢNH BÁO] ") +
                       (rule.description.empty() ? rule.expression : rule.description) +
                       "  (trái=" + std::to_string(left) + ", phải=" + std::to_string(right) + ")");
        list.push_back("        " + rule.expression);
    }
    if (result.lSoLoi > 0) {
        result.log.push_back("--- LỖI CÂN ĐỐI: " + std::to_string(result.lSoLoi) + " ---");
        result.log.insert(result.log.end(), errors.begin(), errors.end());
    }
    if (result.lSoCanhBao > 0) {
        result.log.push_back("--- CẢNH BÁO: " + std::to_string(result.lSoCanhBao) + " ---");
        result.log.insert(result.log.end(), warnings.begin(), warnings.end());
    }
    result.log.push_back("=== KẾT QUẢ: " + std::to_string(result.passed) + " đạt, " +
                         std::to_string(result.lSoLoi) + " lỗi cân đối, " +
                         std::to_string(result.lSoCanhBao) + " cảnh báo, " + std::to_string(result.skipped) +
                         " bỏ qua ===");
    for (const std::string& line : warnings)
        result.lCanhBaoText += line + "\r\n";
    result.lXmlLoi = result.lSoLoi > 0;
    return result;
}

long long TktRuleCheck::valueOf(const std::string& reference, const TktCellStore& cells) const {
    // npos is carried along, so one test of third catches a reference with fewer than three dots.
    size_t first = reference.find('.');
    size_t second = first == std::string::npos ? first : reference.find('.', first + 1);
    size_t third = second == std::string::npos ? second : reference.find('.', second + 1);
    if (third == std::string::npos)
        return 0;
    const std::string* section = sections_.sectionOf(reference.substr(0, first) + "$" +
                                                     reference.substr(first + 1, second - first - 1));
    if (!section)
        return 0;
    std::string key = *section + "|CT" + reference.substr(second + 1, third - second - 1) + "_" +
                      reference.substr(third + 1);
    const std::string* text = cells.find(key);
    return text ? tkttext::toInt64(*text) : 0;
}

long long TktRuleCheck::sumOf(const std::vector<TktRuleExpression::Term>& side,
                              const TktCellStore& cells) const {
    // Unsigned arithmetic: an overflowing sum wraps around as the tool's does, without undefined behaviour.
    std::uint64_t sum = 0;
    for (const auto& term : side) {
        // With 3 - 5 the unsigned sum is 2^64 - 2, which the final cast turns back into -2; a side
        // without terms gives 0.
        auto value =
            static_cast<std::uint64_t>(term.isReference ? valueOf(term.reference, cells) : term.number);
        sum = term.negative ? sum - value : sum + value;
    }
    return static_cast<long long>(sum);
}
