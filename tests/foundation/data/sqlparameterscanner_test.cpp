/*
 * Checks the scanner that rewrites :name references as $1, $2 and so on and lists the names in the
 * order of first use. Each case pairs a text with its rewritten form and name list; colons in
 * quotes, comments, casts and array bounds must come through unchanged.
 */
#include "sqlparameterscanner.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlParameterScanner, NumbersReferencesAndSkipsEverythingThatIsNotOne) {
    struct Case {
        std::string sql, rewritten;
        std::vector<std::string> names;
    };
    // A repeated name shares one number whatever its case, and the first spelling is the one
    // listed. A $9 already in the text is neither changed nor counted. Nested comments end at
    // their outermost close, a $fn$ text ends only at $fn$, and an unclosed quote or comment runs
    // to the end.
    const std::vector<Case> cases = {
        {"SELECT kveth.pinsertb01tc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl",
         "SELECT kveth.pinsertb01tc($1, $2, $3, $4) as sl",
         {"pma_dv2", "pnam", "pqui", "pma_dv"}},
        {"select * from t where a = :PNAM or b = :pnam and c = :pNam",
         "select * from t where a = $1 or b = $1 and c = $1",
         {"PNAM"}},
        {"select :a::int, x::text from t", "select $1::int, x::text from t", {"a"}},
        {"select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', $1", {"c"}},
        {"select E'\\' :a', :b", "select E'\\' :a', $1", {"b"}},
        {"select e'x\\'y', :b", "select e'x\\'y', $1", {"b"}},
        // A plain string keeps the backslash as it is (standard_conforming_strings).
        {"select 'x\\', :b", "select 'x\\', $1", {"b"}},
        {"select \"col:a\", \"q\"\":b\" from t where k = :k",
         "select \"col:a\", \"q\"\":b\" from t where k = $1",
         {"k"}},
        {"select $$ :a $$, $fn$ :b $x$ :c $fn$, :d", "select $$ :a $$, $fn$ :b $x$ :c $fn$, $1", {"d"}},
        {"select a$b, $9, :c", "select a$b, $9, $1", {"c"}},
        {"select 1 -- :a\n, :b", "select 1 -- :a\n, $1", {"b"}},
        {"select /* :a /* :b */ :c */ :d", "select /* :a /* :b */ :c */ $1", {"d"}},
        {"select arr[1:2] from t", "select arr[1:2] from t", {}},
        {"select :tên_đv, :_x1", "select $1, $2", {"tên_đv", "_x1"}},
        {"select ':unterminated", "select ':unterminated", {}},
        {"select /* open :a", "select /* open :a", {}},
        {"update t set a = :a where id = :id;\r\nselect :a",
         "update t set a = $1 where id = $2;\r\nselect $1",
         {"a", "id"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        auto result = SqlParameterScanner::scan(c.sql);
        // Text and names must agree, since the name at position n belongs to $n.
        EXPECT_EQ(result.sql, c.rewritten) << c.sql;
        EXPECT_EQ(result.names, c.names) << c.sql;
    }
}

} // namespace
