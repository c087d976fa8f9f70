/*
 * Replaces references in one pass over the text. The lexer is fed line by line, References keeps
 * the offset and name of each hit, and scan then copies the stretches between hits and puts a
 * number in place of each name. Offsets are measured from where a token's characters lie in
 * memory, so the lines given to the lexer must be views into the caller's text, not copies.
 */
#include "sqlparameterscanner.h"

#include "fielddef.h"
#include "psqllexer.h"

#include <algorithm>

namespace {

// Collects the references as the lexer finds them: a ":" symbol with a word right after it, neither glued
// to another ":".
class References : public PsqlLexer::Reader {
public:
    struct Reference {
        std::size_t at;        // the ":"
        std::string_view name; // without the colon
    };

    explicit References(std::string_view sql) : sql_(sql) {}

    void token(const PsqlLexer::Token& token) override {
        const std::size_t at = static_cast<std::size_t>(token.text.data() - sql_.data());
        if (colon_ != kNone && token.kind == PsqlLexer::TokenKind::Word && at == colon_ + 1)
            found.push_back({colon_, token.text.substr(0, token.text.find('$'))});
        colon_ = kNone;
        // At offset 0, at - 1 wraps to the largest size_t, which colonAt turns down by its bounds
        // check.
        if (token.kind == PsqlLexer::TokenKind::Symbol && token.text == ":" && !colonAt(at - 1) &&
            !colonAt(at + 1))
            colon_ = at;
    }
    void statement(std::string&&) override {}

    std::vector<Reference> found;

private:
    static constexpr std::size_t kNone = std::string_view::npos;

    bool colonAt(std::size_t at) const { return at < sql_.size() && sql_[at] == ':'; }

    std::string_view sql_;
    std::size_t colon_ = kNone;
};

} // namespace

SqlParameterScanner::Result SqlParameterScanner::scan(std::string_view sql) {
    References references(sql);
    PsqlLexer lexer;
    // "<=" lets an empty text pass as one empty line; after the last line, end + 1 exceeds the
    // size and ends the loop.
    for (std::size_t start = 0; start <= sql.size();) {
        const std::size_t end = std::min(sql.find('\n', start), sql.size());
        lexer.feedLine(sql.substr(start, end - start), references);
        start = end + 1;
    }
    Result result;
    result.sql.reserve(sql.size() + 8);
    std::size_t copied = 0;
    for (const auto& [at, name] : references.found) {
        std::size_t number = 0;
        while (number < result.names.size() && !sameFieldName(result.names[number], name))
            ++number;
        if (number == result.names.size())
            result.names.emplace_back(name);
        result.sql.append(sql.substr(copied, at - copied));
        result.sql += '$';
        result.sql += std::to_string(number + 1);
        // Skips the colon and the name: "a=:x OR b=:X" becomes "a=$1 OR b=$1".
        copied = at + 1 + name.size();
    }
    result.sql.append(sql.substr(copied));
    return result;
}
