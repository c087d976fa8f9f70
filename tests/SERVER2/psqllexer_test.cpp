/*
 * Checks that PsqlLexer cuts a script into the same statements as the real psql. A script goes
 * through lex(), which feeds the lexer line by line, and through psql(), which runs the program
 * and recovers the statements from its log; expectAgreement() compares the two and then lets the
 * server parse each statement. The tests feed it hand-written lines first, alone and joined, and
 * then random mutations of them.
 */
#include "psqllexer.h"

#include "databasemigrator.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <utility>

namespace {

// The three vectors have one entry per statement when lex() fills them. psql() fills statements
// and backslash only, so parts and readOtherwise of its result stay empty and must not be indexed.
struct Reading {
    std::vector<std::string> statements;
    // Of each statement: how many parts a ";" outside parentheses ends, and whether the server reads one
    // of its strings otherwise than psql.
    std::vector<int> parts;
    std::vector<bool> readOtherwise;
    bool backslash = false;
    bool midStatement = false;
};

// Lines are cut at \n alone and passed without it; a \r stays in the line, since how it is read is
// part of what is tested. A final \n makes no extra empty line: for "a\n" the position moves from
// 0 to 2, the script's size, and the loop ends.
Reading lex(const std::string& script) {
    struct Collect : PsqlLexer::Reader {
        Reading& reading;
        int parts = 0;
        bool otherwise = false;
        explicit Collect(Reading& r) : reading(r) {}
        void token(const PsqlLexer::Token& token) override {
            reading.backslash = reading.backslash || token.kind == PsqlLexer::TokenKind::Backslash;
            // Parts and the flag gather over the tokens of one statement; statement() stores them
            // and resets both, so the next statement starts from zero.
            parts += token.topLevel;
            otherwise = otherwise || token.readOtherwiseByServer;
        }
        void statement(std::string&& text) override {
            reading.statements.push_back(std::move(text));
            reading.parts.push_back(std::exchange(parts, 0));
            reading.readOtherwise.push_back(std::exchange(otherwise, false));
        }
    };
    Reading reading;
    Collect collect(reading);
    PsqlLexer lexer;
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find('\n', at);
        if (end == std::string::npos)
            end = script.size();
        lexer.feedLine(std::string_view(script).substr(at, end - at), collect);
        at = end + 1;
    }
    reading.midStatement = lexer.midStatement();
    return reading;
}

// psql itself, with its own commands locked away, logging every statement it sends between fixed lines.
class PsqlLexerTest : public ::testing::Test {
protected:
    // The \restrict line makes psql refuse backslash commands, so a mutated script cannot run any.
    // -X keeps a user's psqlrc out, and ON_ERROR_STOP=0 lets psql read on after the many
    // statements that fail, because only the cutting matters here.
    Reading psql(const std::string& script) const {
        const std::string file = folder.file("script.sql");
        const std::string log = folder.file("psql.log");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "\\restrict k\n" << script;
        // psql appends to its log file, so without this the statements of the previous script
        // would be counted again.
        std::remove(log.c_str());
        const auto& options = TestCluster::instance().cluster().options();
        auto run = ProcessRunner::run("/usr/lib/postgresql/15/bin/psql",
                                      {"-X", "-q", "-v", "ON_ERROR_STOP=0", "-o", "/dev/null", "-L", log,
                                       "-h", options.socketDir, "-p", std::to_string(options.port), "-U",
                                       DatabaseMigrator::kAppRole, "-d", db.name(), "-f", file});
        Reading reading;
        reading.backslash = run.output.find("backslash commands are restricted") != std::string::npos;
        std::ifstream in(log, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string logged = text.str();
        const std::string open = "********* QUERY **********\n";
        const std::string close = "\n**************************\n\n";
        // Each logged statement stands between the opening and closing marker. The search goes on
        // behind the closing one, so line breaks inside a statement do not split it.
        for (std::size_t at = logged.find(open); at != std::string::npos; at = logged.find(open, at)) {
            at += open.size();
            std::size_t end = logged.find(close, at);
            reading.statements.push_back(logged.substr(at, end - at));
            at = end + close.size();
        }
        return reading;
    }

    void expectAgreement(const std::string& script) const {
        Reading ours = lex(script);
        if (ours.backslash)
            return; // refused before any loading: psql's reading does not matter then
        Reading theirs = psql(script);
        EXPECT_FALSE(theirs.backslash) << "psql ran a command of its own in:\n" << script;
        // At the end psql sends what it still holds; a script that ends so is refused anyway.
        if (ours.midStatement && theirs.statements.size() == ours.statements.size() + 1)
            theirs.statements.pop_back();
        // The statement texts are compared as well as their number, so a comment or blank kept by
        // one side and dropped by the other also fails.
        EXPECT_EQ(ours.statements, theirs.statements) << "script:\n" << script;
        // psql sends the text it cut; the server reads it anew. More than one command in it must be more
        // than one part for us too, unless we know that the server reads it otherwise.
        PgConnection server(db.appConninfo());
        for (std::size_t i = 0; i < ours.statements.size(); ++i) {
            // Here we already know that the server may see several commands, as with the inner ";"
            // of a BEGIN ATOMIC body, so its answer would prove nothing.
            if (ours.parts[i] > 1 || ours.readOtherwise[i])
                continue;
            // Preparing parses the text without running it, and PostgreSQL refuses to prepare more
            // than one command at once. Other errors, such as an unknown table, are expected and
            // ignored. The empty name is reused, so no prepared statements pile up.
            PgResult prepared(PQprepare(server.raw(), "", ours.statements[i].c_str(), 0, nullptr));
            EXPECT_EQ(std::string(PQresultErrorMessage(prepared.get())).find("multiple commands"),
                      std::string::npos)
                << "the server reads more than we do in:\n"
                << ours.statements[i];
        }
    }

    TestDatabase db;
    PrivateTempFolder folder;
};

// Most lines are built so that a wrong reading moves a cut. In the first, the E string takes both
// '' and \' as quotes and runs on to the quote after "SELECT 9;", which gives two statements;
// ignoring the backslash would end the string early and cut inside it. The mutation test picks
// lines by index, so adding or reordering entries also changes its scripts.
const std::vector<std::string> kTrickyLines = {
    "SELECT E'x''\\'; SELECT 9;'; SELECT 4;",
    "SELECT E'a'\r'\\''; SELECT 5;'; SELECT 6;",
    "SELECT E'a' -- c\r \t'\\''; SELECT 8;'; SELECT 7;",
    "SELECT E'a'\n'\\''; SELECT 8;'; SELECT 9;",
    "SELECT E'a'\n'\\''; SELECT 8; --'\n;",
    "SELECT E'a' -- c\r\n\n  -- d\n '\\''; SELECT 8; --'\n;",
    "SELECT E'a'\r\n /* c */ '\\''; SELECT 8; --'\n;",
    "SELECT 'a'\r'\\'; SELECT 8;'; SELECT 9;",
    "SELECT 1E'\\''; SELECT 2;'; SELECT 3;",
    "SELECT 1.5E'\\''; SELECT 2;'; SELECT 3;",
    "SELECT 1_e'\\''; SELECT 2;'; SELECT 3;",
    "SELECT 1e+'\\'; SELECT 2;'; SELECT 3;",
    "SELECT 1e5e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT 1..e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT 1.5.e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT x.e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT $e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT $1e'\\'; SELECT 2;'; SELECT 3;",
    "SELECT 1$a$ ; $a$; SELECT 3;",
    "SELECT 1$$;$$; SELECT 2;",
    "SELECT 1e$a$;$a$; SELECT 2;",
    "SELECT a$b$; $b$; SELECT 2;",
    "SELECT $1$a$;$a$; SELECT 2;",
    "SELECT $a$ $b$; $a$; SELECT $_x1$;$_$ $_x1$;",
    "SELECT U&'\\0041''; SELECT 1;'; SELECT U&\"a\"\"b;\";",
    "SELECT B'1''0'; SELECT X'1f'';'; SELECT N'a;''';",
    "SELECT \"a\"\"; b\" FROM x; SELECT 2;",
    "SELECT 1; -- x\rSELECT 2; -- y; SELECT 3;",
    "/* a /* b */ ; */ SELECT 1; /* x */; SELECT 2 /* ; */;",
    "SELECT 1 /**/; SELECT 2 /*/ ; */; SELECT 3*/**/4;",
    "  -- leading\n   /* b */ SELECT 1; ; -- x\nSELECT 2\n;",
    "SELECT (1; 2); SELECT 3;",
    "SELECT ((1); SELECT 2;",
    "SELECT 1)); SELECT 2;",
    "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; END; SELECT 2;",
    "CREATE OR REPLACE PROCEDURE p() BEGIN ATOMIC SELECT CASE WHEN true THEN 1 END; END; SELECT 3;",
    "create function f(begin int) returns int return begin; select 1;",
    "SELECT 'it''s;' || E'\\\\'; SELECT '\\';",
    "SELECT E'\\\nx'; SELECT 2;",
    "SELECT 'multi\n\nline; \\ ''still'' in'; SELECT 2;",
    "SELECT $$a\n\n;$$; SELECT 2;",
    "SELECT 'dòng ''một''; ổ D:\\'; SELECT 'é''';",
    "SELECT ée'\\'; SELECT 2;'; SELECT 3;",
    "SELECT 1 +-- x\n2; SELECT 3 -/* c */ 1;",
    "SELECT 1::text; SELECT :foo; SELECT ':';",
    "SELECT 'a'\r\n'b'; SELECT 2;",
    "SELECT 1 \v; SELECT E'a'\r\v'\\''; SELECT 8;';",
};

} // namespace

TEST_F(PsqlLexerTest, CutsTrickyLinesWherePsqlDoes) {
    for (const auto& line : kTrickyLines)
        expectAgreement(line + "\n");
    std::string all;
    for (const auto& line : kTrickyLines)
        all += line + "\n";
    // Joined, the lines affect each other: the parenthesis left open by "SELECT ((1); SELECT 2;"
    // is closed only by the line that follows it.
    expectAgreement(all);
}

TEST_F(PsqlLexerTest, CutsMutatedLinesWherePsqlDoes) {
    // Characters that change how psql reads a line; a backslash only rarely, as psql then stops reading us.
    const std::string alphabet = "''''\"\"$$$EeeB1.;;;()-/*\r\n  aU&x_\\";
    // The fixed seed makes a failing script come again on the next run with the same standard
    // library.
    std::mt19937 random(20250517);
    // Gives an index from 0 to n - 1, so n must be at least 1.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 40; ++round) {
        std::string script;
        for (int i = 0; i < 12; ++i) {
            std::string line = kTrickyLines[pick(kTrickyLines.size())];
            for (int edits = 1 + static_cast<int>(pick(3)); edits > 0; --edits) {
                // The position may equal the line's length, which means appending. Nothing can be
                // erased there, so that case falls through to the insert; a line that has become
                // empty can still grow again.
                std::size_t at = pick(line.size() + 1);
                if (pick(2) == 0 && at < line.size())
                    line.erase(at, 1);
                else
                    line.insert(at, 1, alphabet[pick(alphabet.size())]);
            }
            script += line + "\n";
        }
        expectAgreement(script);
    }
}
