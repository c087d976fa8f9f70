#pragma once
#include <string>
#include <string_view>
#include <vector>

// Finds ":name" parameter references in PostgreSQL text and numbers them for libpq ("$1", "$2", …). A name
// that repeats (in any ASCII case) keeps its first number. The text is read by PsqlLexer, so nothing inside
// a string, a quoted name, a dollar-quoted body or a comment is a reference; "::" casts are none either. A
// name starts with a letter or "_" (so "a[1:2]" slices stay as they are) and ends before a "$".
class SqlParameterScanner {
public:
    struct Result {
        std::string sql;                // the text with $n in place of every reference
        std::vector<std::string> names; // names[n - 1] is $n, spelled as it first appears
    };

    static Result scan(std::string_view sql);
    static std::vector<std::string> parameterNames(std::string_view sql) { return scan(sql).names; }
};
