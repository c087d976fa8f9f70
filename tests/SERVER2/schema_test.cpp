/*
 * Tests the database schema itself, in two groups. The first gives three units a few years of
 * data, calls kveth.pnammoi to open another year and compares what it copied. The second takes the
 * schema as the migrations leave it and checks unique keys, the application role's rights, new
 * accounts and sample statements. In both, a superuser connection prepares and inspects while a
 * second one has the application role's rights, so calls made through it also prove the grants.
 */
#include "databasemigrator.h"
#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Params = std::vector<std::optional<std::string>>;

// Tables whose rows belong to a unit and a year. The names are pasted into the SQL, as a table
// name cannot be a parameter, so they must stay plain constants.
const std::vector<std::string> kPerYearTables = {"dmdv",   "dmkhoi", "dmtk",     "dmlk",     "dmnkp",
                                                 "dmnv",   "dmhdsn", "dmmucchi", "dmmucthu", "dmplp",
                                                 "dmnkpk", "kbnkp",  "sysvar"};

// Units DVA (years 2023 and 2024, told apart by their names), DVB (2024) and DVC (no year).
class SchemaNewYear : public ::testing::Test {
protected:
    // Order matters: the connections take their conninfo from db, so it is built before them, and
    // it is destroyed after they have closed.
    TestDatabase db;
    PgConnection owner{db.superuserConninfo()};
    PgConnection app{db.appConninfo()};

    void SetUp() override {
        owner.exec(
            "INSERT INTO public.dmdv (ma_dv2, ten_cq2) VALUES ('DVA', 'Sở Y tế'), ('DVB', 'Sở Xây dựng'),"
            " ('DVC', 'Sở Tư pháp')");
        addYear("DVA", 2023, "cũ");
        addYear("DVA", 2024, "mới");
        addYear("DVB", 2024, "B");
    }

    // Adds six rows in five tables: two in dmmucchi and one each in dmdv, dmhdsn, kbnkp and
    // sysvar. The counts expected from pnammoi rest on this number. The tag goes into the names
    // and values, so a copied row shows which year it came from.
    void addYear(const std::string& unit, int year, const std::string& tag) {
        Params p{unit, std::to_string(year), tag};
        owner.exec("INSERT INTO kveth.dmmucchi (ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet) VALUES"
                   " ($1, $2, '6000', 'Tiền lương ' || $3, NULL, 'K'),"
                   " ($1, $2, '6001', 'Lương theo ngạch, bậc ' || $3, '6000', 'C')",
                   p);
        owner.exec("INSERT INTO kveth.dmdv (ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi, loai_dv)"
                   " VALUES ($1, $2, 'BV01', 'Bệnh viện đa khoa ' || $3, 'YT', 2)",
                   p);
        owner.exec(
            "INSERT INTO kveth.dmhdsn (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ($1, $2, '085', 'Y tế ' || $3)",
            p);
        owner.exec("INSERT INTO kveth.kbnkp (ma_dv2, nam, ma1, ma3) VALUES ($1, $2, '+12;+13;', $3)", p);
        owner.exec("INSERT INTO kveth.sysvar (ma_dv2, nam, varname, varvalue) VALUES ($1, $2, 'TEN_KTT', $3)",
                   p);
    }

    // Runs as the application role and returns the number of rows the function reports as added. A
    // missing optional is passed as NULL, and an error raised in the function reaches the caller
    // as PgError.
    int newYear(const std::optional<std::string>& unit, const std::optional<std::string>& year) {
        return std::stoi(*app.scalar("SELECT kveth.pnammoi($1, $2) AS sl", {unit, year}));
    }

    // A year's rows of one table as comparable text, without the year and the row ids.
    std::string yearRows(const std::string& table, const std::string& unit, int year) {
        // Sorting the row texts makes the result independent of storage order. The unit stays in
        // the text, so only years of the same unit can compare equal. A year without rows gives
        // "", which means two empty tables also match; tests that need rows have to check for them
        // separately.
        return *owner.scalar(
            "SELECT coalesce(string_agg(r, '|' ORDER BY r), '') FROM (SELECT (to_jsonb(t) - 'nam' - "
            "'id')::text AS r FROM kveth." +
                table + " t WHERE ma_dv2 = $1 AND nam = $2) x",
            {unit, std::to_string(year)});
    }

    // The signers' titles a unit keeps for a year, "M_KTT=...,M_NLB=...,M_TTDV=...".
    std::string titles(const std::string& unit, int year) {
        // Sorting by name fixes the order, so callers can compare with one literal. A unit without
        // any of the three gives "", and a title whose value is NULL is left out, because joining
        // text with NULL gives NULL and string_agg skips it.
        return *owner.scalar(
            "SELECT coalesce(string_agg(varname || '=' || varvalue, ',' ORDER BY varname), '') "
            "FROM kveth.sysvar WHERE ma_dv2 = $1 AND nam = $2 "
            "AND varname IN ('M_TTDV', 'M_NLB', 'M_KTT')",
            {unit, std::to_string(year)});
    }

    int rowsOfYear(const std::string& unit, int year) {
        int total = 0;
        for (const auto& t : kPerYearTables)
            total +=
                std::stoi(*owner.scalar("SELECT count(*) FROM kveth." + t + " WHERE ma_dv2 = $1 AND nam = $2",
                                        {unit, std::to_string(year)}));
        return total;
    }
};

TEST_F(SchemaNewYear, CopiesTheNewestEarlierYearOfThatUnitOnly) {
    // The six rows of 2024. Taking 2023 as well would give twelve.
    EXPECT_EQ(newYear("DVA", "2025"), 6);
    for (const auto& t : kPerYearTables)
        EXPECT_EQ(yearRows(t, "DVA", 2025), yearRows(t, "DVA", 2024)) << t;
    // Equal texts alone would also hold for two empty tables; the tag proves that rows came over
    // and that they are those of 2024.
    EXPECT_NE(yearRows("dmmucchi", "DVA", 2025).find("Tiền lương mới"), std::string::npos);
    // DVB has a 2024 of its own that could be copied, but the call named another unit.
    EXPECT_EQ(rowsOfYear("DVB", 2025), 0);

    // A copied row that carries an id gets a new one.
    EXPECT_EQ(owner.scalar("SELECT count(DISTINCT id) FROM kveth.dmhdsn WHERE ma_dv2 = 'DVA'"), "3");
    // The start-up now finds the new year as the unit's newest.
    EXPECT_EQ(app.scalar("SELECT nam FROM kveth.dmmucchi WHERE (ma_dv2 = $1) AND (nam >= $2) GROUP BY nam "
                         "ORDER BY nam desc",
                         {"DVA", "1001"}),
              "2025");
}

TEST_F(SchemaNewYear, ASecondCallAddsNothingAndKeepsTheUsersChanges) {
    newYear("DVA", "2025");
    // One row of two goes, so the year's catalogue is smaller than its source but not empty.
    owner.exec("DELETE FROM kveth.dmmucchi WHERE ma_dv2 = 'DVA' AND nam = 2025 AND ma_hieu = '6001'");
    owner.exec("UPDATE kveth.dmdv SET ten_hieu = 'Bệnh viện tỉnh' WHERE ma_dv2 = 'DVA' AND nam = 2025");
    // A table that has any row for the year counts as filled. If the function compared row by row
    // instead, the deleted 6001 would come back here and the result would be 1.
    EXPECT_EQ(newYear("DVA", "2025"), 0);
    EXPECT_EQ(owner.scalar("SELECT count(*) FROM kveth.dmmucchi WHERE ma_dv2 = 'DVA' AND nam = 2025"), "1");
    EXPECT_EQ(owner.scalar("SELECT ten_hieu FROM kveth.dmdv WHERE ma_dv2 = 'DVA' AND nam = 2025"),
              "Bệnh viện tỉnh");
}

TEST_F(SchemaNewYear, FillsOnlyTheCataloguesThatTheYearLacks) {
    owner.exec("INSERT INTO kveth.dmmucchi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DVA', 2026, '7000', "
               "'Chi khác')");
    // Of the six rows of 2024, the two in dmmucchi are left out because 2026 already has one row
    // there; dmdv, dmhdsn, kbnkp and sysvar give one each.
    EXPECT_EQ(newYear("DVA", "2026"), 4);
    EXPECT_EQ(owner.scalar(
                  "SELECT string_agg(ma_hieu, ',') FROM kveth.dmmucchi WHERE ma_dv2 = 'DVA' AND nam = 2026"),
              "7000");
    EXPECT_EQ(yearRows("dmdv", "DVA", 2026), yearRows("dmdv", "DVA", 2024));
}

TEST_F(SchemaNewYear, AYearBeforeAllOthersTakesTheOldestLaterOneAndAFirstYearTheStandards) {
    // No year lies before 2020, so the source is 2023, the nearest one after it, and not the
    // newest, 2024.
    EXPECT_EQ(newYear("DVA", "2020"), 6);
    EXPECT_EQ(yearRows("dmmucchi", "DVA", 2020), yearRows("dmmucchi", "DVA", 2023));

    // A unit without any year: its first year exists afterwards, with the standard expense and revenue
    // items and the default system variables only.
    const auto count = [&](const std::string& query) { return std::stoi(*owner.scalar(query)); };
    // The standard lists are counted rather than written down as numbers, so a longer list does
    // not break the test.
    const int expense = count("SELECT count(*) FROM kveth.dmmucchi_chuan");
    const int revenue = count("SELECT count(*) FROM kveth.dmmucthu_chuan");
    // With empty standard lists the comparisons below would hold for a function that copies
    // nothing.
    ASSERT_GT(expense, 0);
    ASSERT_GT(revenue, 0);
    // The 3 are the signers' titles. The other per-year tables add nothing, or the sum would be
    // higher.
    EXPECT_EQ(newYear("DVC", "2025"), expense + revenue + 3);
    EXPECT_EQ(count("SELECT count(*) FROM kveth.dmmucchi WHERE ma_dv2 = 'DVC' AND nam = 2025"), expense);
    EXPECT_EQ(count("SELECT count(*) FROM kveth.dmmucthu WHERE ma_dv2 = 'DVC' AND nam = 2025"), revenue);
    EXPECT_EQ(owner.scalar("SELECT ten_hieu FROM kveth.dmmucchi WHERE ma_dv2 = 'DVC' AND ma_hieu = '6000'"),
              "Tiền lương");
    EXPECT_EQ(titles("DVC", 2025), "M_KTT=KẾ TOÁN TRƯỞNG,M_NLB=NGƯỜI LẬP BIỂU,M_TTDV=THỦ TRƯỞNG ĐƠN VỊ");
    EXPECT_EQ(owner.scalar("SELECT count(*) FROM kveth.sysvar WHERE ma_dv2 = 'DVC'"), "3");
    EXPECT_EQ(newYear("DVC", "2025"), 0);
}

// The shipped defaults reach every year there is when they are loaded, and only the variables it lacks.
TEST_F(SchemaNewYear, TheDefaultSignerTitlesFillTheYearsThereWithoutOverwritingAUnitsOwn) {
    // This title is stored before the seed runs, so the seed meets a variable that is already set.
    owner.exec("INSERT INTO kveth.sysvar (ma_dv2, nam, varname, varvalue) VALUES ('DVA', 2024, 'M_TTDV', "
               "'GIÁM ĐỐC')");
    // The seed is read from the migrator's own folder and run once more, now that SetUp has
    // created the years it is to fill. Without the check on the stream, a missing file would be
    // run as an empty script.
    std::ifstream seed(DatabaseMigrator::defaultDbDir() + "/seed/0029_standard_signer_titles.sql");
    ASSERT_TRUE(seed);
    owner.exec(std::string(std::istreambuf_iterator<char>(seed), std::istreambuf_iterator<char>()));
    EXPECT_EQ(titles("DVA", 2024), "M_KTT=KẾ TOÁN TRƯỞNG,M_NLB=NGƯỜI LẬP BIỂU,M_TTDV=GIÁM ĐỐC");
    // The year 2023 had no title of its own and gets all three defaults, while 2024 above got the
    // two it lacked.
    EXPECT_EQ(titles("DVA", 2023), "M_KTT=KẾ TOÁN TRƯỞNG,M_NLB=NGƯỜI LẬP BIỂU,M_TTDV=THỦ TRƯỞNG ĐƠN VỊ");
    EXPECT_EQ(titles("DVB", 2024), titles("DVA", 2023));
    EXPECT_EQ(titles("DVC", 2024), "") << "a unit without a year gets its defaults with its first year";
    // The unit's other variable in the same table must come through unchanged.
    EXPECT_EQ(owner.scalar("SELECT varvalue FROM kveth.sysvar WHERE ma_dv2 = 'DVA' AND nam = 2024 AND "
                           "varname = 'TEN_KTT'"),
              "mới");
}

TEST_F(SchemaNewYear, RefusesBadArgumentsWithAVietnameseMessage) {
    struct Case {
        std::optional<std::string> unit, year;
        std::string message;
    };
    // NULL and blanks count as the same missing unit. The years are wrong in different ways: 0 is
    // too small, 20255 has a digit too many, and NULL is named as "(trống)" in the message.
    const std::vector<Case> cases = {
        {std::nullopt, "2025", "Chưa có mã đơn vị"},    {"  ", "2025", "Chưa có mã đơn vị"},
        {"KHONGCO", "2025", "Đơn vị KHONGCO không có"}, {"DVA", "0", "Năm 0 không hợp lệ"},
        {"DVA", "20255", "Năm 20255 không hợp lệ"},     {"DVA", std::nullopt, "Năm (trống) không hợp lệ"},
    };
    for (const auto& c : cases) {
        try {
            newYear(c.unit, c.year);
            // Reached only when the call did not throw; without it an accepted argument would pass
            // unnoticed.
            ADD_FAILURE() << "accepted " << c.unit.value_or("NULL") << " " << c.year.value_or("NULL");
        } catch (const PgError& e) {
            // The whole text must match, so no English prefix or context from the database may
            // surround the message.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Three years with two rows each from SetUp: no refused call left a row behind.
    EXPECT_EQ(owner.scalar("SELECT count(*) FROM kveth.dmmucchi"), "6");
}

// Adds no data of its own, so its tests see what the migrations and seeds put there, and they can
// count on empty account tables.
class SchemaForTheProgram : public ::testing::Test {
protected:
    TestDatabase db;
    PgConnection owner{db.superuserConninfo()};
    PgConnection app{db.appConninfo()};
};

// Every client query writes rows back by its key fields: they must pick out one row.
TEST_F(SchemaForTheProgram, EachTableIsUniqueOnTheKeyFieldsItIsWrittenBackBy) {
    // Each pair is a table and its key fields, joined by ";" as the query below splits them.
    const std::vector<std::pair<std::string, std::string>> writeBackKeys = {
        {"public.dmdv", "ma_dv2"},
        {"kveth.users", "ma_dv2;username"},
        {"kveth.usergroups", "ma_dv2;ma_hieu"},
        {"kveth.umenu", "ma_dv2;username;id"},
        {"kveth.ugmenu", "ma_dv2;usergname;id"},
        {"kveth.ubaocao", "ma_dv2;username;rid"},
        {"kveth.ugbaocao", "ma_dv2;usergname;rid"},
        {"kveth.usercfg", "ma_dv2"},
        {"kveth.menud", "id"},
        {"kveth.baocao", "rid"},
        {"kveth.sysvar", "ma_dv2;nam;varname"},
        {"kveth.dmmaubctc", "ma_bc;ma_ct"},
        {"kveth.dmmaubc_d", "ma_bc;ma_ct"},
        {"kveth.b0tc", "ma_dv2;nam;id"},
        {"kveth.b0tcth", "ma_dv2;nam;id"},
        {"kveth.kbnkp", "ma_dv2;nam"},
        {"expdv.lk_map", "ma_dv2;ma_dv;nam;ma_hieu_dv"},
        {"expdv.tk_map", "ma_dv2;ma_dv;nam;ma_hieu_dv"},
        {"expdv.muc_map", "ma_dv2;ma_dv;nam;ma_hieu_dv"},
    };
    // One fitting index is enough, and it may use fewer columns than the key: a unique index on id
    // alone also makes "ma_dv2;nam;id" unique. An index with a column outside the key does not
    // count, as it would allow two rows with the same key. A table without a unique index gives
    // NULL, which is not "t", and fails.
    auto check = [&](const std::string& table, const std::string& keys) {
        // A unique index all of whose columns are among the key fields.
        EXPECT_EQ(owner.scalar("SELECT bool_or(NOT EXISTS (SELECT 1 FROM unnest(i.indkey) k(attnum)"
                               " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                               " WHERE a.attname <> ALL (string_to_array($2, ';'))))"
                               " FROM pg_index i WHERE i.indrelid = $1::regclass AND i.indisunique",
                               {table, keys}),
                  "t")
            << table;
    };
    for (const auto& [table, keys] : writeBackKeys)
        check(table, keys);
    // These two have no ma_hieu in their key and are listed above with their own fields.
    for (const auto& t : kPerYearTables)
        if (t != "kbnkp" && t != "sysvar")
            check("kveth." + t, "ma_dv2;nam;ma_hieu");
}

// Users, groups, rights and the account policy are written only through the checked server functions.
TEST_F(SchemaForTheProgram, TheApplicationRoleWritesTheDataTablesButNotTheAccountTablesOrTheScriptRecord) {
    const std::string accountTables = "'users','usergroups','umenu','ugmenu','ubaocao','ugbaocao','usercfg'";
    // The tables are read from the database instead of a list, so one added later is checked too
    // and counts as a data table unless its name is in accountTables. The second column tells
    // which kind it is, as "t" or "f".
    auto tables =
        owner.exec("SELECT table_schema || '.' || table_name, table_schema = 'kveth' AND table_name IN (" +
                   accountTables +
                   ") FROM information_schema.tables"
                   " WHERE table_schema IN ('public', 'kveth', 'expdv') AND table_type = 'BASE TABLE'");
    // Without any table the loop would check nothing and the test would pass.
    ASSERT_GT(tables.rows(), 0);
    // has_table_privilege with a list answers whether ANY of them is held, so each is asked alone.
    for (int i = 0; i < tables.rows(); ++i) {
        bool account = tables.value(i, 1) == "t";
        // bool_and gives "t" only when all three rights are held, which is what a data table
        // needs.
        EXPECT_EQ(owner.scalar("SELECT bool_and(has_table_privilege('zared4_app', $1, p))"
                               " FROM unnest(ARRAY['INSERT', 'UPDATE', 'DELETE']) p",
                               {tables.value(i, 0)}),
                  account ? "f" : "t")
            << tables.value(i, 0);
        // Reading is expected for both kinds, the account tables included.
        EXPECT_EQ(
            owner.scalar("SELECT has_table_privilege('zared4_app', $1, 'SELECT')", {tables.value(i, 0)}), "t")
            << tables.value(i, 0);
    }
    EXPECT_EQ(
        owner.scalar("SELECT has_table_privilege('zared4_app', 'zared4_meta.applied_script', 'SELECT')"),
        "f");
}

// The user forms never set userid; a written-back row may even name it as NULL.
TEST_F(SchemaForTheProgram, ANewUserGetsAnIdAndAnUnlockedAccount) {
    owner.exec("INSERT INTO kveth.users (ma_dv2, username, ho_ten, useradmin) VALUES ('DEMO', 'ADMIN', 'Quản "
               "trị', 1)");
    // This row names userid as NULL, whereas the first leaves it out. A column default works only
    // for a column left out, so the id has to come from something that also acts on an explicit
    // NULL.
    owner.exec("INSERT INTO kveth.users (ma_dv2, username, userid, sai_mk, khoa) VALUES ('DEMO', 'KETOAN', "
               "NULL, 0, false)");
    // Sorted by name, ADMIN is row 0 and KETOAN is row 1.
    auto r = owner.exec(
        "SELECT userid, sai_mk, khoa, hmd5 IS NULL AND pwhash IS NULL FROM kveth.users ORDER BY username");
    ASSERT_EQ(r.rows(), 2);
    EXPECT_FALSE(r.isNull(0, 0));
    EXPECT_FALSE(r.isNull(1, 0));
    // Two ids that are set but equal would pass the null checks alone.
    EXPECT_NE(r.value(0, 0), r.value(1, 0));
    EXPECT_EQ(r.value(0, 1), "0");
    EXPECT_EQ(r.value(0, 2), "f");
    // No password hash of either kind is made up for a new user.
    EXPECT_EQ(r.value(0, 3), "t");
    try {
        owner.exec("INSERT INTO kveth.users (ma_dv2, username) VALUES ('DEMO', 'ADMIN')");
        ADD_FAILURE() << "a user name was taken twice in one unit";
    } catch (const PgError& e) {
        // SQLSTATE 23505 is a unique violation; checking it keeps another error, such as a missing
        // column, from passing as the refusal.
        EXPECT_EQ(e.sqlState(), "23505");
    }
}

TEST_F(SchemaForTheProgram, TheDemoUnitIsThereWithoutAnyUser) {
    EXPECT_EQ(app.scalar("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DEMO'"),
              "SỞ GIÁO DỤC VÀ ĐÀO TẠO TỈNH MẪU");
    // A user row shipped by a seed would be an account in every new database.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM kveth.users"), "0");
}

// Statements of forms not built yet over these tables run as the application role (the statements of the
// catalogue are proven by the catalogue test).
TEST_F(SchemaForTheProgram, TheProgramsStatementsRunAsTheApplicationRole) {
    const Params unitYear{"DEMO", "2025"};
    // Each statement stands with the parameters it runs with, and their number must match the
    // highest $n in it. Several name tables without a schema and so also need the role's search
    // path. In the first, the code is wrapped before it is looked up: 12 becomes "+12;", which is
    // found in $3 and excluded, while 2 becomes "+2;" and is not mistaken for part of 12.
    const std::vector<std::pair<std::string, Params>> statements = {
        {"SELECT ma_hieu, ten_hieu, chitiet FROM kveth.dmnkp WHERE ma_dv2 = $1 AND nam = $2 AND chitiet = 'C'"
         " AND position('+' || btrim(ma_hieu) || ';' IN $3) = 0 ORDER BY ma_hieu",
         {"DEMO", "2025", "+12;"}},
        {"SELECT dmlk.*, CAST(0 AS integer) AS chk, CAST(0 AS integer) AS chk2 FROM dmlk WHERE ma_dv2 = $1"
         " AND nam = $2 ORDER BY ma_hieu",
         unitYear},
        {"select dmlk.*, cast(0 as dm_bac) as chk from kveth.dmlk where ma_dv2=$1 and nam=$2 order by "
         "ma_hieu",
         unitYear},
        {"select menud.id, menud.caption from kveth.menud  where EXISTS (select 1 from kveth.umenu where"
         " umenu.ma_dv2 = $1 AND umenu.username = $2 and umenu.pid=menud.id) and menud.id=$3",
         {"DEMO", "ADMIN", "100000"}},
        {"SELECT * FROM kveth.b0tc WHERE ma_dv2 = $1 AND nam = $2 AND ma_dv = $3 AND ma_bc = 'B03TC' AND "
         "exists"
         " (select 1 from kveth.dmmaubctc where dmmaubctc.ma_bc='B03TC' and dmmaubctc.ma_ct=b0tc.ma_ct and"
         " (not dmmaubctc.khongin or dmmaubctc.khongin is null)) ORDER BY ma_ct",
         {"DEMO", "2025", "BV01"}},
        {"SELECT b0tc.id, b0tc.ma_dv2, b0tc.nam, b0tc.qui, b0tc.ma_dv, b0tc.ma_bc, b0tc.ma_ct, b0tc.stt,"
         " b0tc.ten_hieu, m.ma_hieu, m.congthuc, b0tc.chitiet, b0tc.so_dau, b0tc.so_cuoi, b0tc.cot1, "
         "b0tc.cot8,"
         " b0tc.tong_cong, b0tc.ma_kh, b0tc.ten_kh, b0tc.cot9, b0tc.du_dau, b0tc.cot_tc, b0tc.tk4688,"
         " b0tc.ma_hieux, b0tc.ma_ct0, b0tc.thuyet_minh, b0tc.kieuin FROM kveth.b0tc JOIN kveth.dmmaubctc m"
         " ON m.ma_bc = b0tc.ma_bc AND m.ma_ct = b0tc.ma_ct WHERE b0tc.ma_dv2 = $1 AND b0tc.nam = $2"
         " AND b0tc.ma_dv = $3 AND b0tc.ma_bc = 'B04TC' ORDER BY b0tc.ma_ct",
         {"DEMO", "2025", "BV01"}},
        {"SELECT b0tc.qui, b0tc.ma_dv, dmdv.ten_hieu AS ten_dv FROM b0tc LEFT JOIN dmdv ON dmdv.ma_dv2 ="
         " b0tc.ma_dv2 AND dmdv.nam = b0tc.nam AND dmdv.ma_hieu = b0tc.ma_dv WHERE b0tc.ma_dv2 = $1 AND"
         " b0tc.nam = $2 AND b0tc.ma_bc = 'B01TC' GROUP BY 1, 2, 3 ORDER BY 1, 2",
         unitYear},
        {"SELECT * FROM b0tcth WHERE ma_dv2 = $1 AND nam = $2 AND ma_bc = 'B04TCTH' AND cot_tc IS NULL ORDER "
         "BY ma_ct",
         unitYear},
        {"SELECT ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc, ma_nam, ma_ps, ma_truoc,"
         " CAST(0 AS numeric(18, 0)) AS tong FROM dmmaubc_d WHERE ma_bc = $1 ORDER BY ma_ct",
         {"B01QT"}},
        {"SELECT * FROM expdv.lk_map where ma_dv=$1 and nam=$2", {"BV01", "2025"}},
        {"SELECT * FROM expdv.tk_map where ma_dv=$1 and nam=$2 order by ma_hieu_dv", {"BV01", "2025"}},
        {"SELECT rcount, ma_dv, nam, ma_hieu_dv, ma_chuan FROM expdv.muc_map where ma_dv=$1 and nam=$2",
         {"BV01", "2025"}},
    };
    // Running without an error is the whole check, so an empty result is fine. The error is caught
    // for each statement, so one failure is reported with its SQL and the rest still run.
    for (const auto& [sql, params] : statements) {
        try {
            app.exec(sql, params);
        } catch (const PgError& e) {
            ADD_FAILURE() << sql << "\n" << e.what();
        }
    }
}

} // namespace
