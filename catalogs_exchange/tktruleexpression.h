#pragma once
#include <string>
#include <string_view>
#include <vector>

// One balance rule of the TKT tool, read once: two sides around the first comparison operator found (tried in
// the order == != >= <= > <), each side a sum of signed terms, a term being a number or a cell reference
// {sheet.table.line.column}. Characters the grammar has no use for are passed over, as the tool does, and
// listed in problems() so that a faulty rule file can be reported.
class TktRuleExpression {
public:
    enum class Operator { None, Equal, NotEqual, GreaterEqual, LessEqual, Greater, Less };
    struct Term {
        bool negative = false;
        bool isReference = false;
        long long number = 0;  // a number term; 0 when it does not fit into 64 bits
        std::string reference; // the text between the braces
    };

    explicit TktRuleExpression(std::string_view text);

    Operator op() const { return op_; }
    std::string_view operatorText() const;
    const std::vector<Term>& left() const { return left_; }
    const std::vector<Term>& right() const { return right_; }
    bool holds(long long left, long long right) const;
    // Vietnamese lines, one per thing the reading passed over or had to count as 0.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<Term> readSide(std::string_view side);

    Operator op_ = Operator::None;
    std::vector<Term> left_;
    std::vector<Term> right_;
    std::vector<std::string> problems_;
};
