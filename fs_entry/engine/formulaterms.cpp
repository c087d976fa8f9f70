/*
 * Cuts a formula at its semicolons and splits each piece into a sign and a line code. Odd pieces
 * leave a notice but are still stored as terms, so the caller decides what an unknown or empty
 * code is worth.
 */
#include "formulaterms.h"

#include "textfold.h"

namespace {

FormulaTerms::Term readTerm(std::string_view piece) {
    FormulaTerms::Term term;
    term.add = false;
    if (piece.empty())
        return term;
    // The sign is measured as a whole UTF-8 character, so a long dash of three bytes is not torn
    // apart and left partly in the code.
    std::size_t len = nextUtf8(piece, 0).length;
    term.sign = std::string(piece.substr(0, len));
    term.code = std::string(piece.substr(len));
    term.add = term.sign == "+";
    return term;
}

} // namespace

FormulaTerms FormulaTerms::parse(std::string_view formula, bool wholeTerms) {
    FormulaTerms out;
    std::size_t start = 0;
    auto addTerm = [&](std::string_view piece) {
        Term term = readTerm(piece);
        if (term.code.empty())
            out.notices_.push_back("số hạng «" + std::string(piece) + "» không có mã dòng");
        else if (term.sign != "+" && term.sign != "-")
            out.notices_.push_back("số hạng «" + std::string(piece) + "» có dấu «" + term.sign +
                                   "» không phải + hay -, được tính là trừ");
        out.terms_.push_back(std::move(term));
    };
    for (std::size_t semi = formula.find(';'); semi != std::string_view::npos;
         start = semi + 1, semi = formula.find(';', start))
        addTerm(formula.substr(start, semi - start));
    // "+110;-120;" leaves nothing here. "+110;-120" leaves "-120", which is dropped with a notice
    // when wholeTerms is set and otherwise becomes the second term.
    std::string_view rest = formula.substr(start);
    if (!rest.empty()) {
        if (wholeTerms)
            out.notices_.push_back("phần «" + std::string(rest) + "» sau dấu ; cuối cùng bị bỏ qua");
        else
            addTerm(rest);
    }
    return out;
}
