/*
 * Runs dump scripts through DumpScriptCheck::check and looks at its verdict: an empty string for a
 * script it takes, otherwise a reason in Vietnamese. The helper check() sets a body between kHead
 * and kTail, so that a case writes out just the statements it is about. One test holds bodies to
 * be taken, the next bodies to be refused. The last test feeds bare scripts, since there the
 * header, the closing line and the \restrict pair are themselves on trial.
 */
#include "dumpscriptcheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const std::string kHead = "--\n-- PostgreSQL database dump\n--\n\n\\restrict abcDEF123\n\n"
                          "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n"
                          "SELECT pg_catalog.set_config('search_path', '', false);\n";
// The line end in front puts the closing comment on a line of its own even after a body that ends
// without one.
const std::string kTail = "\n--\n-- PostgreSQL database dump complete\n--\n\n\\unrestrict abcDEF123\n\n";

// The check's verdict; `copy` gets the statements it passes on, one a line.
std::string check(const std::string& body, std::string* copy = nullptr) {
    std::istringstream in(kHead + body + kTail);
    std::vector<std::string> statements;
    std::string why = DumpScriptCheck::check(in, &statements);
    // Statements are appended to what `copy` already holds, and after a refusal too, so a caller
    // who wants those of one script hands in an empty string.
    if (copy)
        for (const auto& statement : statements)
            *copy += statement + "\n";
    return why;
}

} // namespace

TEST(DumpScriptCheck, TakesWhatPgDumpWritesWhateverItsDataHolds) {
    const std::vector<std::string> bodies = {
        "CREATE TABLE kveth.t (x text DEFAULT 'COMMIT;');\n",
        "INSERT INTO kveth.t VALUES ('\\! id; COMMIT; DROP DATABASE zared4;');\n",
        "INSERT INTO kveth.t VALUES ('it''s', E'a\\'; \\\\ b', 'dòng 1\n\\connect zared4\ndòng 3');\n",
        "CREATE FUNCTION kveth.f() RETURNS void LANGUAGE plpgsql AS $_$\nBEGIN\n  COMMIT;\n"
        "  RAISE NOTICE '%', $x$ \\! ' $x$;\nEND\n$_$;\n",
        "CREATE FUNCTION kveth.g() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\n",
        "/* block /* nested */ \\! still comment */ SELECT 1;\n",
        "ALTER TABLE kveth.t OWNER TO zared4_owner;\nGRANT SELECT ON TABLE kveth.t TO zared4_app;\n"
        "ALTER DEFAULT PRIVILEGES FOR ROLE zared4_owner REVOKE ALL ON FUNCTIONS  FROM PUBLIC;\n",
        "CREATE TABLE kveth.\"role\" (\"user\" text, database text);\nSET search_path = kveth;\n",
        // Stored texts may hold every word and line the check refuses in code.
        "INSERT INTO kveth.t VALUES ('SET client_encoding = ''LATIN1''; SET standard_conforming_strings = "
        "off; "
        "SELECT set_config(''role'', ''postgres'', false); COMMIT; BEGIN; END; COPY x TO PROGRAM ''id''; "
        "CREATE ROLE r SUPERUSER; ALTER DATABASE d OWNER TO r; CREATE EXTENSION e; LOAD ''x''; "
        "GRANT zared4_owner TO zared4_app; SET ROLE postgres; SET SESSION AUTHORIZATION postgres;', "
        "'ổ D:\\', 'dòng\n-- PostgreSQL database dump complete\n\\restrict k\n\\! id\n\\connect x');\n",
        "COMMENT ON TABLE kveth.t IS 'client_encoding, standard_conforming_strings, pg_settings';\n",
        // Names the server reads as other names than the rules watch for.
        "CREATE TABLE kveth.U&\"r\\00F4le\" (U&\"!0075ser!!\" UESCAPE '!' text, \"ro\nle\" int);\n",
    };
    for (const auto& body : bodies) {
        std::string copy;
        EXPECT_EQ(check(body, &copy), "") << body;
        EXPECT_EQ(copy.find("abcDEF123"), std::string::npos) << "pg_dump's \\restrict pair is psql's own";
        // The body is sought with its line ends. They match because check() puts one after each
        // statement, so a body of several statements is found only if these are passed on without
        // line ends of their own around them.
        EXPECT_NE(copy.find(body), std::string::npos) << "the statements are passed on unchanged: " << copy;
    }
    // A dump written with Windows line ends reads as psql reads it.
    std::string crlf;
    // The line ends of the header, the \restrict pair and the closing line change too, so a
    // carriage return left on a key or a marker line would show up as a refusal.
    for (char c : kHead + bodies[0] + kTail)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::istringstream in(crlf);
    EXPECT_EQ(DumpScriptCheck::check(in), "");
}

TEST(DumpScriptCheck, RefusesWhatReachesBeyondTheDatabase) {
    struct Case {
        std::string body;
        // A fragment of the reason, enough to tell which rule refused the body without fixing the
        // whole wording.
        std::string expected;
    };
    // Several bodies hide a COMMIT by quoting. In E'a''\''; COMMIT; the doubled quote and the \'
    // both stay inside the string, the next quote ends it, and COMMIT is code. A reader that takes
    // the backslash for a plain character ends the string at \' and sees COMMIT inside the next
    // one. The body with the NUL gives its length, 26, because a string made from the bare literal
    // would stop at the NUL.
    const std::vector<Case> cases = {
        {"\\! id\n", "lệnh riêng của psql"},
        {"SELECT 1; \\! id\n", "lệnh riêng của psql"},
        {"\\connect zared4\nDELETE FROM kveth.users;\n", "lệnh riêng của psql"},
        {"\\unrestrict abcDEF123\n\\! id\n", "lệnh riêng của psql"},
        {"COPY (SELECT 1) TO PROGRAM 'id';\n", "COPY"},
        {"copy kveth.t from stdin;\n", "COPY"},
        {"ALTER ROLE zared4_app SUPERUSER;\n", "ROLE"},
        {"CREATE USER x;\n", "USER"},
        {"GRANT zared4_owner TO zared4_app;\n", "cấp quyền vai trò"},
        {"COMMIT;\nDROP DATABASE zared4 WITH (FORCE);\n", "giao dịch"},
        {"end;\n", "giao dịch"},
        {"ALTER DATABASE zared4 SET search_path = x;\n", "DATABASE"},
        {"CREATE OR REPLACE TRUSTED PROCEDURAL LANGUAGE x;\n", "LANGUAGE"},
        {"CREATE EXTENSION dblink;\n", "EXTENSION"},
        {"SET ROLE postgres;\n", "ROLE"},
        {"SET SESSION AUTHORIZATION postgres;\n", "vai trò"},
        {"SET standard_conforming_strings = off;\n", "cách đọc"},
        {"SELECT set_config('standard_conforming_strings', 'off', false);\n", "set_config"},
        {"SELECT pg_catalog.set_config('role', 'postgres', false);\n", "set_config"},
        {"INSERT INTO kveth.t VALUES ('unterminated);\n", "cắt ngang"},
        {"LOAD 'x';\n", "LOAD"},
        // Where a checker that reads otherwise than psql would see a string, psql sees the COMMIT.
        {"SELECT E'a''\\''; COMMIT; DROP DATABASE zared4 WITH (FORCE);--';\n", "giao dịch"},
        {"SELECT E'a'\r'\\''; COMMIT; --';\n", "giao dịch"},
        {"SELECT 1$a$ ; $a$; COMMIT; SELECT $a$;\n", "giao dịch"},
        {"SELECT 1; -- x\rCOMMIT;\n", "giao dịch"},
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql RETURN 1; BEGIN; COMMIT; END;\n", "giao dịch"},
        {"SET \"role\" = postgres;\n", "vai trò"},
        {"SET \"Client_Encoding\" = 'SJIS';\n", "cách đọc"},
        {std::string("SELECT 'a\0'; COMMIT; --';\n", 26), "NUL"},
        // Names spelt with Unicode escapes are the names the server reads.
        {"SET U&\"\\0072ole\" = postgres;\n", "vai trò"},
        {"SET U&\"!0072o!+00006Ce\" -- c\n UESCAPE '!' = postgres;\n", "vai trò"},
        {"SET u&\"Client\\005Fencoding\" = 'SJIS';\n", "cách đọc"},
        {"SELECT pg_catalog.U&\"set_\\0063onfig\"('role', 'postgres', false);\n", "set_config"},
        {"SET U&\"sess\\0069on_authorization\" = postgres;\n", "vai trò"},
        {"SET U&\"!0072ole\" UESCAPE E'!' = postgres;\n", "U&"},
        {"SET U&\"\\0072\\ole\" = postgres;\n", "U&"},
        // The server takes a string on the next line for the E'' string going on; psql for a new one.
        {"SELECT E'a'\n'\\''; COMMIT; --'\n;\n", "nối sang dòng sau"},
        {"SELECT E'a' -- c\r\n\n  -- d\n '\\''; COMMIT; --'\n;\n", "nối sang dòng sau"},
    };
    for (const auto& c : cases) {
        std::string why = check(c.body);
        // A body that is taken fails here as well, since its empty verdict cannot contain the
        // fragment.
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.body << " -> " << why;
    }
}

TEST(DumpScriptCheck, WantsPgDumpsHeaderAndClosingLine) {
    const std::vector<std::string> scripts = {
        "",
        "SELECT 1;\n",
        "--\n-- PostgreSQL database dump\n--\nSELECT 1;\n",
        "--\n-- PostgreSQL database dump\n--\n-- PostgreSQL database dump complete\nSELECT 1;\n",
        "--\n-- PostgreSQL database dump\n--\n\\restrict k1\n-- PostgreSQL database dump complete\n"
        "\\unrestrict k2\n",
    };
    for (const auto& script : scripts) {
        std::istringstream in(script);
        EXPECT_NE(DumpScriptCheck::check(in), "") << script;
    }
    std::istringstream plain(
        "--\n-- PostgreSQL database dump\n--\nSELECT 1;\n-- PostgreSQL database dump complete\n");
    EXPECT_EQ(DumpScriptCheck::check(plain), "") << "dumps of an older pg_dump have no \\restrict";
}
