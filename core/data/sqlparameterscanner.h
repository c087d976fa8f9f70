#pragma once
#include <string>
#include <string_view>
#include <vector>

// Finds ":name" parameter references in PostgreSQL text and numbers them for libpq ("$1", "$2", …). A name
// that repeats (in any ASCII case) keeps its first number. Skipped: "::" casts, '…' strings (with ''), E'…'
// strings (with backslash escapes), "…" identifiers, $$…$$ and $tag$…$tag$ bodies, -- and (nested) /* */
// comments. A name starts with a letter or "_" (so "a[1:2]" slices stay as they are).
class SqlParameterScanner {
public:
    struct Result {
        std::string sql;                // the text with $n in place of every reference
        std::vector<std::string> names; // names[n - 1] is $n, spelled as it first appears
    };

    static Result scan(std::string_view sql);
    static std::vector<std::string> parameterNames(std::string_view sql) { return scan(sql).names; }
};
