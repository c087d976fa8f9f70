/*
 * Parses one rule text into two term lists and a comparison, and later applies that comparison to
 * two sums. The constructor splits the text at an operator and has readSide() scan each half. Bad
 * grammar raises no error: reading goes on and what was met is recorded in problems_.
 * operatorText() looks in the same table the constructor uses.
 */
#include "tktruleexpression.h"

#include "tkttext.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Two-character operators come first: with ">" ahead of ">=", "a>=b" would split at ">" and leave
// a stray "=" on the right.
constexpr std::array<std::pair<std::string_view, TktRuleExpression::Operator>, 6> kOperators{{
    {"==", TktRuleExpression::Operator::Equal},
    {"!=", TktRuleExpression::Operator::NotEqual},
    {">=", TktRuleExpression::Operator::GreaterEqual},
    {"<=", TktRuleExpression::Operator::LessEqual},
    {">", TktRuleExpression::Operator::Greater},
    {"<", TktRuleExpression::Operator::Less},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

TktRuleExpression::TktRuleExpression(std::string_view text) {
    for (const auto& [symbol, op] : kOperators) {
        size_t at = text.find(symbol);
        if (at == std::string_view::npos)
            continue;
        op_ = op;
        left_ = readSide(text.substr(0, at));
        right_ = readSide(text.substr(at + symbol.size()));
        return;
    }
    problems_.push_back("không có phép so sánh, quy tắc bị bỏ qua");
}

std::vector<TktRuleExpression::Term> TktRuleExpression::readSide(std::string_view side) {
    std::vector<Term> terms;
    std::string passedOver;
    bool negative = false;
    for (size_t i = 0; i < side.size();) {
        char c = side[i];
        // The last sign before a term decides, and it is dropped once a term is stored: "10-3+2"
        // gives 10, -3 and 2.
        if (c == '+' || c == '-') {
            negative = c == '-';
            ++i;
        } else if (isDigit(c)) {
            size_t end = i;
            while (end < side.size() && isDigit(side[end]))
                ++end;
            std::string_view digits = side.substr(i, end - i);
            Term term{negative, false, tkttext::toInt64(digits), {}};
            // toInt64() returns 0 for overflow as well, so a digit other than 0 tells an oversized
            // number from a real zero such as "000".
            if (term.number == 0 && digits.find_first_not_of('0') != std::string_view::npos)
                problems_.push_back("số " + std::string(digits) + " quá lớn, được tính là 0");
            terms.push_back(std::move(term));
            negative = false;
            i = end;
        } else if (c == '{') {
            size_t close = side.find('}', i + 1);
            // Without "}" the rest of the side becomes the reference, and scanning ends there.
            std::string_view reference =
                side.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            if (close == std::string_view::npos)
                problems_.push_back("tham chiếu \"{" + std::string(reference) + "\" thiếu dấu \"}\"");
            if (std::count(reference.begin(), reference.end(), '.') < 3)
                problems_.push_back("tham chiếu \"{" + std::string(reference) +
                                    "}\" không có dạng bảng.biểu.dòng.cột, được tính là 0");
            terms.push_back(Term{negative, true, 0, std::string(reference)});
            negative = false;
            i = close == std::string_view::npos ? side.size() : close + 1;
        } else {
            if (passedOver.find(c) == std::string::npos)
                passedOver += c;
            ++i;
        }
    }
    if (!passedOver.empty())
        problems_.push_back("ký tự bị bỏ qua \"" + passedOver + "\"");
    return terms;
}

std::string_view TktRuleExpression::operatorText() const {
    for (const auto& [symbol, op] : kOperators)
        if (op == op_)
            return symbol;
    return {};
}

// Operator::None never holds; KiemTraRule() skips such rules before asking.
bool TktRuleExpression::holds(long long left, long long right) const {
    switch (op_) {
    case Operator::Equal:
        return left == right;
    case Operator::NotEqual:
        return left != right;
    case Operator::GreaterEqual:
        return left >= right;
    case Operator::LessEqual:
        return left <= right;
    case Operator::Greater:
        return left > right;
    case Operator::Less:
        return left < right;
    case Operator::None:
        break;
    }
    return false;
}
