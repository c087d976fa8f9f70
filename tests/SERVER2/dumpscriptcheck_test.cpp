#include "dumpscriptcheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const std::string kHead = "--\n-- PostgreSQL database dump\n--\n\n\\restrict abcDEF123\n\n"
                          "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n"
                          "SELECT pg_catalog.set_config('search_path', '', false);\n";
const std::string kTail = "\n--\n-- PostgreSQL database dump complete\n--\n\n\\unrestrict abcDEF123\n\n";

std::string check(const std::string& body, std::string* copy = nullptr) {
    std::istringstream in(kHead + body + kTail);
    std::ostringstream out;
    std::string why = DumpScriptCheck::check(in, &out);
    if (copy)
        *copy = out.str();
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
    };
    for (const auto& body : bodies) {
        std::string copy;
        EXPECT_EQ(check(body, &copy), "") << body;
        EXPECT_EQ(copy.find("\\restrict"), std::string::npos);
        EXPECT_EQ(copy.find("\\unrestrict"), std::string::npos);
        EXPECT_NE(copy.find(body), std::string::npos) << "the script is copied unchanged";
    }
}

TEST(DumpScriptCheck, RefusesWhatReachesBeyondTheDatabase) {
    struct Case {
        std::string body;
        std::string expected;
    };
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
        {"SELECT set_config('standard_conforming_strings', 'off', false);\n", "cách đọc"},
        {"SELECT pg_catalog.set_config('role', 'postgres', false);\n", "set_config"},
        {"INSERT INTO kveth.t VALUES ('unterminated);\n", "cắt ngang"},
        {"LOAD 'x';\n", "LOAD"},
    };
    for (const auto& c : cases) {
        std::string why = check(c.body);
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
