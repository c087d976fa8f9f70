/*
 * Checks how annotated SQL text becomes a catalogue of named statements with descriptions, report
 * ids and tables open to updates. The first tests build small catalogues from inline text; later
 * ones go through the program's own catalogue, taken from instance(), and hold its statements to
 * house rules such as a description for each and no text stored twice. The last test covers the
 * separate question of which SQL counts as a plain read.
 */
#include "statementcatalogue.h"
#include "statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

TEST(StatementCatalogue, FindsStatementsByNameWithTheirTextsAndTables) {
    // A @name line opens a statement and its @rid line comes before the SQL. An ordinary comment
    // stays part of the text, while @table lines belong to the catalogue as a whole and are left
    // out of it.
    StatementCatalogue catalogue({R"(-- @name unitUsers: users of a unit
-- kept with the statement
SELECT *
  FROM kveth.users
 WHERE ma_dv2 = :pma_dv2 AND nam = :PNAM
-- @table kveth.sysvar
-- @table kveth.users admin
-- @name one: a second one
select 1
-- @name report: a report function
-- @rid 150060, 40060
select * from kveth.pb01tc(:pnam)
)"});
    ASSERT_EQ(catalogue.size(), 3u);
    EXPECT_EQ(catalogue.find("report")->reportIds, (std::vector<long long>{150060, 40060}));
    EXPECT_EQ(catalogue.text("report"), "select * from kveth.pb01tc(:pnam)");
    EXPECT_TRUE(catalogue.find("one")->reportIds.empty());
    const auto* users = catalogue.find("unitUsers");
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->description, "users of a unit");
    // Folding turns line breaks and indentation into single blanks, so the expected text does not
    // depend on the layout.
    EXPECT_EQ(StatementCatalogue::foldWhiteSpace(users->scanned.sql),
              "-- kept with the statement SELECT * FROM kveth.users WHERE ma_dv2 = $1 AND nam = $2");
    EXPECT_EQ(users->scanned.names, (std::vector<std::string>{"pma_dv2", "PNAM"}));
    EXPECT_EQ(catalogue.text("one"), "select 1");
    EXPECT_EQ(catalogue.find("UNITUSERS"), nullptr) << "names are compared exactly";
    // For an unknown name text() throws, whereas find() returns null.
    EXPECT_THROW(catalogue.text("two"), std::out_of_range);
    // Table names are found in any case, unlike statement names.
    ASSERT_NE(catalogue.resolvableTable("KVETH.SYSVAR"), nullptr);
    EXPECT_FALSE(catalogue.resolvableTable("kveth.sysvar")->adminOnly);
    EXPECT_TRUE(catalogue.resolvableTable("kveth.users")->adminOnly);
    EXPECT_EQ(catalogue.resolvableTable("kveth.menud"), nullptr);
}

TEST(StatementCatalogue, RefusesMalformedFiles) {
    // Each text is a whole catalogue on its own, and the error has to come from the constructor,
    // before a statement can be looked up.
    for (const char* file : {
             "-- @name a: x\nselect 1\n-- @name a: y\nselect 2\n", // duplicate name
             "-- @name 1a: x\nselect 1\n",                         // not an identifier
             "-- @name a-b: x\nselect 1\n",
             "-- @name a: x\n\n-- @name b: y\nselect 1\n", // empty statement
             "-- @ old style\nselect 1\n",                 // header without a name
             "-- @rid 1\n-- @name a: x\nselect 1\n",       // report ids before any statement
             "-- @name a: x\nselect 1\n-- @rid 1\n",       // report ids after the text
             "-- @name a: x\n-- @rid 1,x\nselect 1\n",     // not a number
             "-- @name a: x\n-- @rid\nselect 1\n",         // no ids
             "-- @name a: x\n-- @rid 1\n-- @rid 2\nselect 1\n",
         })
        EXPECT_THROW(StatementCatalogue({file}), std::invalid_argument) << file;
}

TEST(StatementCatalogue, TheProgramsNamesAreItsStatements) {
    const auto& catalogue = StatementCatalogue::instance();
    EXPECT_NE(catalogue.find(Statements::qdDMDV.name), nullptr);
    EXPECT_NE(catalogue.text(Statements::qNextId.name).find("g_id"), std::string::npos);
    for (const auto& s : catalogue.statements())
        EXPECT_FALSE(s.description.empty()) << s.name << " needs a description";
}

// One SQL text, one name: a report that needs another's statement names it in its "-- @rid" line instead of a
// copy under a name of its own. Texts compare without their comment lines, blanks folded and in lower case.
TEST(StatementCatalogue, NoTextStandsUnderTwoNames) {
    // Maps each normalised text to the first statement name seen with it.
    std::map<std::string, std::string> nameOfText;
    for (const auto& s : StatementCatalogue::instance().statements()) {
        std::string code;
        std::istringstream lines(s.text);
        // A line is dropped only when it begins with the comment mark; a comment that follows code
        // on the same line still counts in the comparison.
        for (std::string line; std::getline(lines, line);)
            if (StatementCatalogue::foldWhiteSpace(line).rfind("--", 0) != 0)
                code += line + '\n';
        std::string folded = StatementCatalogue::foldWhiteSpace(code);
        // The parameter is unsigned because std::tolower is undefined for the negative values that
        // bytes of UTF-8 text can have as plain char.
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // emplace() keeps an existing entry, so on a repeat first still points to the earlier name
        // and the message can give both.
        const auto [first, added] = nameOfText.emplace(folded, s.name);
        EXPECT_TRUE(added) << s.name << " repeats the text of " << first->second;
    }
}

TEST(StatementCatalogue, APlainReadCallsNoFunctionOfOurs) {
    // Brackets alone do not disqualify a text: count, coalesce, strpos, CAST and "in (" all pass.
    // An unknown function fails with or without its schema and even with a blank before the
    // bracket, as do a second statement, an INSERT and the built-in set_config, which changes the
    // session.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"SELECT * FROM kveth.dmdv WHERE ma_dv2 = :pma_dv2", true},
        {"select count(*), coalesce(sum(so_tien), 0) from kveth.b0tc where nam in (2024, 2025)", true},
        {"SELECT CAST (0 AS integer) AS chk FROM dmlk WHERE strpos(:pused, '+' || trim(ma_hieu)) = 0", true},
        {"SELECT kveth.pnammoi(:pma_dv2, :pnam) AS n", false},
        {"SELECT pnammoi (:pma_dv2, :pnam)", false},
        {"select * from tmpb01tc1; select 1", false},
        {"INSERT INTO kveth.sysvar(ma_dv2) VALUES (:pma_dv2)", false},
        {"SELECT set_config('search_path', 'x', false)", false},
    };
    for (const auto& [sql, plain] : cases)
        EXPECT_EQ(StatementCatalogue::isPlainRead(sql), plain) << sql;
}
