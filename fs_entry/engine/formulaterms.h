#pragma once
#include <string>
#include <string_view>
#include <vector>

// A line formula (`congthuc`) read term by term: each term is closed by ";", its first character is the
// sign ("+" adds, anything else subtracts) and the rest, untrimmed, is the code of the line it names.
// What the grammar silently drops or reads oddly comes back as notices, so the user can be told.
class FormulaTerms {
public:
    struct Term {
        bool add = true;
        std::string sign; // the term's first character (UTF-8), empty for an empty term
        std::string code;
    };

    // wholeTerms: text after the last ";" is no term (the report formulas); otherwise it is one more term.
    static FormulaTerms parse(std::string_view formula, bool wholeTerms = true);

    const std::vector<Term>& terms() const { return terms_; }
    // Vietnamese, one per oddity: trailing text, an empty code, a sign that is neither "+" nor "-".
    const std::vector<std::string>& notices() const { return notices_; }

private:
    std::vector<Term> terms_;
    std::vector<std::string> notices_;
};
