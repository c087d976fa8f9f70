// Every statement of the program's catalogue, proven against the real schema as the application role, and
// written nowhere but in its catalogue file.
#include "pgconnection.h"
#include "statementcatalogue.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The string literals of a C++ source, adjacent ones joined, white space folded.
std::vector<std::string> literalRuns(const std::string& source) {
    std::vector<std::string> runs;
    std::string current;
    bool inRun = false;
    std::size_t i = 0;
    // Closes the current run of adjacent literals. inRun, not the length of the text, tells
    // whether there was one, so "" still yields a run.
    auto endRun = [&] {
        if (inRun)
            runs.push_back(StatementCatalogue::foldWhiteSpace(current));
        current.clear();
        inRun = false;
    };
    while (i < source.size()) {
        const char c = source[i];
        // Comments are skipped without ending the run, so literals with a comment between them are
        // joined just as the compiler joins them.
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        } else if (c == 'R' && i + 1 < source.size() && source[i + 1] == '"') {
            // The closing mark of a raw string repeats its delimiter: for R"sql(SELECT 1)sql" the
            // delimiter is sql, close becomes )sql" and the text taken is SELECT 1. Quotes inside
            // the body therefore do not end it.
            const auto open = source.find('(', i + 2);
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const auto end = source.find(close, open);
            current += ' ' + source.substr(open + 1, end - open - 1);
            inRun = true;
            i = end + close.size();
        } else if (c == '"') {
            std::size_t j = i + 1;
            std::string text;
            while (j < source.size() && source[j] != '"') {
                if (source[j] == '\\' && j + 1 < source.size()) {
                    // An escaped n becomes a line break, which folds like other white space. An
                    // escaped quote or backslash stands for itself and does not end the literal.
                    text += source[j + 1] == 'n' ? '\n' : source[j + 1];
                    j += 2;
                } else {
                    text += source[j++];
                }
            }
            current += text;
            inRun = true;
            i = j + 1;
        } else if (c == '\'') {
            // A character literal: skip it so a '"' inside does not open a string.
            i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2)) + 1;
        } else {
            // Only code between two literals separates them: "a" "b" gives the single run ab,
            // whereas the comma in "a", "b" gives two runs.
            if (!std::isspace(static_cast<unsigned char>(c)))
                endRun();
            ++i;
        }
    }
    endRun();
    return runs;
}

} // namespace

TEST(StatementCatalogueOnTheSchema, EveryStatementPreparesAsTheApplicationRole) {
    TestDatabase db;
    PgConnection app(db.appConninfo());
    const auto& catalogue = StatementCatalogue::instance();
    ASSERT_GT(catalogue.size(), 0u);
    // Everything happens in one transaction that is rolled back at the end, so the temporary
    // tables last through the loop and nothing stays in the database.
    app.exec("BEGIN");
    // Statements that read a report's temporary tables need them to exist: every creator makes its own.
    auto creators = app.exec("SELECT p.oid::regproc::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                             "WHERE n.nspname IN ('kveth', 'expdv') AND p.proname LIKE 'ptao\\_tmp\\_%' "
                             "AND p.pronargs = 0 ORDER BY 1");
    for (int row = 0; row < creators.rows(); ++row)
        app.exec("SELECT " + std::string(creators.value(row, 0)) + "()");
    for (const auto& statement : catalogue.statements()) {
        // Preparing makes the server parse the statement and resolve its tables, columns and
        // functions without running it. With no parameter types given it infers them. The call
        // goes straight to libpq so that a failure is reported under the statement's name and the
        // loop goes on.
        PGresult* prepared = PQprepare(app.raw(), "", statement.scanned.sql.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        EXPECT_TRUE(ok) << statement.name << ": " << PQresultErrorMessage(prepared);
        PQclear(prepared);
        // A failed prepare aborts the transaction, and every later statement would fail with it.
        // The rollback also takes the temporary tables away, so they are created again before the
        // next statement.
        if (!ok) {
            app.exec("ROLLBACK");
            app.exec("BEGIN");
            for (int row = 0; row < creators.rows(); ++row)
                app.exec("SELECT " + std::string(creators.value(row, 0)) + "()");
        }
    }
    app.exec("ROLLBACK");
}

TEST(StatementCatalogueOnTheSchema, NoStatementTextIsWrittenOutsideItsCatalogueFile) {
    const auto& catalogue = StatementCatalogue::instance();
    // Kept in the order of statements(), so index k finds both the folded text and the name for
    // the message.
    std::vector<std::string> folded;
    for (const auto& s : catalogue.statements())
        folded.push_back(StatementCatalogue::foldWhiteSpace(s.text));
    const fs::path root = ZARED4_SOURCE_DIR;
    std::size_t scanned = 0;
    for (const char* folder : {"foundation", "client", "SERVER2", "catalogs_exchange", "fs_entry",
                               "settlement_entry", "reports", "app", "tests", "bench"}) {
        // The directory iterator would throw on a missing folder; this way the gap is reported and
        // the other folders are still searched.
        if (!fs::exists(root / folder)) {
            ADD_FAILURE() << folder << " is not in the source tree";
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            ++scanned;
            // Both sides are folded alike, so a different line layout does not hide a copy, and a
            // statement inside a longer literal is found too.
            for (const auto& run : literalRuns(text.str()))
                for (std::size_t k = 0; k < folded.size(); ++k)
                    EXPECT_EQ(run.find(folded[k]), std::string::npos)
                        << entry.path() << " writes the text of statement " << catalogue.statements()[k].name
                        << "; name it with Statements::" << catalogue.statements()[k].name;
        }
    }
    // Keeps the test from passing because the search came upon hardly any files.
    EXPECT_GT(scanned, 100u);
}
