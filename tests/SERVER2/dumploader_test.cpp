/*
 * Checks the fast path for loading a dump: INSERT statements are read into tab-separated rows with
 * \N for null, as PostgreSQL's COPY text format has them, and loaded in place of the statements.
 * The first test covers the reading alone, without a database, including what must be refused. The
 * second sends the same rows once as plain INSERTs and once through DumpLoader and compares the
 * two tables; finish has to be called before the result is read.
 */
#include "dumpinsertrows.h"
#include "dumploader.h"

#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

namespace {

// Every kind of value pg_dump writes into an INSERT, in one table.
const char* kTable =
    "(id integer, t text, v varchar(20), n numeric(20,2), f double precision, r real, "
    "b boolean, bits bit varying(8), d date, ts timestamptz, a integer[], by bytea, j jsonb)";

} // namespace

TEST(DumpInsertRows, ReadsPgDumpsInsertsAndNothingElse) {
    struct Case {
        std::string statement;
        std::string target; // empty: not read
        std::string rows;
    };
    // In the third case each backslash is doubled and the line feed and carriage return become \n
    // and \r, so a row stays on one line. NULL gives \N while '' gives an empty field. The refused
    // cases include valid SQL, such as two adjacent literals or a cast, whose value would need
    // more than copying.
    const std::vector<Case> cases = {
        {"INSERT INTO public.t VALUES (1, 'a', NULL);", "public.t", "1\ta\t\\N\n"},
        {"INSERT INTO public.t VALUES\n\t(-1.5, 'it''s', true),\n\t(2e+10, '', false);", "public.t",
         "-1.5\tit's\ttrue\n2e+10\t\tfalse\n"},
        {"INSERT INTO \"Bảng \"\"x\"\"\".t (a, \"b c\") VALUES (B'101', 'x\\ty\\\\z\n\r');",
         "\"Bảng \"\"x\"\"\".t (a, \"b c\")", "101\tx\\\\ty\\\\\\\\z\\n\\r\n"},
        {"INSERT INTO public.t VALUES (1);  ", "public.t", "1\n"},
        {"INSERT INTO public.t VALUES ('a' 'b');", "", ""},
        {"INSERT INTO public.t VALUES ('a'\n'b');", "", ""},
        {"INSERT INTO public.t VALUES (E'a');", "", ""},
        {"INSERT INTO public.t VALUES ('a'::text);", "", ""},
        {"INSERT INTO public.t VALUES (now());", "", ""},
        {"INSERT INTO public.t VALUES (DEFAULT);", "", ""},
        {"INSERT INTO public.t VALUES (1e);", "", ""},
        {"INSERT INTO public.t VALUES (NULLx);", "", ""},
        {"INSERT INTO public.t VALUES (1) RETURNING *;", "", ""},
        {"INSERT INTO public.t VALUES (1); DROP TABLE public.t;", "", ""},
        {"INSERT INTO public.t VALUES (1) -- x\n;", "", ""},
        {"INSERT INTO public.t OVERRIDING SYSTEM VALUE VALUES (1);", "", ""},
        {"INSERT INTO public.t SELECT 1;", "", ""},
        {"INSERT INTO Public.t VALUES (1);", "", ""},
        {"INSERT INTO public.t (a VALUES (1);", "", ""},
        {"INSERT INTO public.t VALUES ('unterminated);", "", ""},
        {"UPDATE public.t SET a = 1;", "", ""},
    };
    for (const auto& c : cases) {
        // Both outputs start filled to show the contract: a refused statement leaves them
        // untouched, a successful one replaces the target and appends to the rows.
        std::string target = "unchanged";
        std::string rows = "held\n";
        const bool read = DumpInsertRows::read(c.statement, target, rows);
        EXPECT_EQ(read, !c.target.empty()) << c.statement;
        EXPECT_EQ(target, read ? c.target : "unchanged") << c.statement;
        EXPECT_EQ(rows, "held\n" + c.rows) << c.statement;
    }
}

TEST(DumpLoader, LoadsTheSameRowsAsTheInsertsThemselves) {
    TestDatabase db;
    PgConnection conn(db.superuserConninfo());
    conn.exec(std::string("CREATE TABLE public.by_insert ") + kTable);
    conn.exec(std::string("CREATE TABLE public.by_loader ") + kTable);
    // Row 1's numeric has 18 significant digits, more than a double keeps. Row 2's text holds \N
    // and \., which mean null and end of data in COPY text when unescaped, and a quote followed by
    // COMMIT.
    const std::string rows =
        " VALUES\n\t(1, 'Đơn vị ''một''', 'x', 1234567890123456.78, 0.1, 1.5e-07, true, B'1010', "
        "'2025-03-05', "
        "'2025-03-05 14:07:09+07', '{1,2,NULL}', '\\x00ff5c', '{\"a\": \"b\\\\n\"}'),\n\t(2, "
        "'dòng 1\ndòng 2\r\n\tthụt; \\N \\. \\\\ ''; COMMIT; --', '', -0.01, -1e+300, 'NaN', false, B'', "
        "'infinity', '-infinity', '{}', '\\x', 'null'),\n\t(3, NULL, NULL, 0, 'Infinity', '-Infinity', NULL, "
        "NULL, "
        "NULL, NULL, NULL, NULL, NULL);";
    conn.exec("INSERT INTO public.by_insert" + rows);
    DumpLoader loader(conn);
    loader.statement("SET client_min_messages = warning;");
    loader.statement("INSERT INTO public.by_loader" + rows);
    // A second INSERT into the same table, after one of several rows, must add to what came
    // before.
    loader.statement("INSERT INTO public.by_loader VALUES (4, 'sau', NULL, 4, 4, 4, NULL, NULL, NULL, NULL, "
                     "NULL, NULL, NULL);");
    loader.finish();
    conn.exec(
        "INSERT INTO public.by_insert VALUES (4, 'sau', NULL, 4, 4, 4, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL)");
    // Counts statements, not rows: the SET and two INSERTs, which together carry four rows.
    EXPECT_EQ(loader.statements(), 3);
    const std::string all = "SELECT string_agg(t::text, E'\\n' ORDER BY id) FROM public.";
    EXPECT_EQ(conn.scalar(all + "by_loader t"), conn.scalar(all + "by_insert t"));

    // A failing row names where it came from.
    DumpLoader failing(conn);
    // The third value has 26 characters for a varchar(20). The error is expected from finish, so
    // this call stays outside the try.
    failing.statement(
        "INSERT INTO public.by_loader VALUES (5, 'x', 'quá dài cho hai mươi ký tự', NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
    try {
        failing.finish();
        ADD_FAILURE() << "no error";
    } catch (const PgError& e) {
        EXPECT_NE(std::string(e.what()).find("value too long"), std::string::npos) << e.what();
        // The number is 1 because counting starts afresh with each loader, whatever the earlier
        // one handled.
        EXPECT_NE(std::string(e.what()).find("INSERT INTO public.by_loader từ câu lệnh thứ 1"),
                  std::string::npos)
            << e.what();
    }
}
