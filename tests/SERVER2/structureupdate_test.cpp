/*
 * Drives StructureUpdate against a live database that has drifted from the program's scripts, and
 * checks what is repaired, what is only reported and what stops the run. The fixture copies the
 * scripts to a private folder, adds a probe table to them and creates a poorer version of it in
 * the live database. The update builds a standard database from that folder, which must happen
 * before the comparison, and then brings the live one into line. The last two tests leave that
 * path and check rows: the standard catalogues of a unit's year and the national unit list read
 * from a CSV file.
 */
#include "dailylog.h"
#include "databasemigrator.h"
#include "hexdigest.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "structureupdate.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so scripts can be compared exactly. A file that cannot be opened
// reads as "".
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Serves both as the script file and as the source of the recorded checksum, so the two match byte
// for byte.
const std::string kProbeScript =
    "CREATE TABLE kveth.probe (id integer PRIMARY KEY, ten text NOT NULL DEFAULT 'x', "
    "so numeric(10, 2) CHECK (so >= 0), ghi_chu text);\n"
    "CREATE INDEX probe_ten ON kveth.probe (ten);\n";

// The program's scripts and one more, which the live database records as applied but whose table drifted:
// a column, a default, a check and an index are gone.
class StructureUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        DailyLog::instance().switchOn(programFolder.file("zared4"));
        // A copy, because the tests add to the scripts, and one of them breaks a function script
        // on purpose.
        fs::copy(DatabaseMigrator::defaultDbDir(), dbDir.path(), fs::copy_options::recursive);
        std::ofstream(dbDir.file("schema/9999_probe.sql")) << kProbeScript;
        // The probe goes to the end of the load order, after the program's own scripts, since it
        // needs the schema kveth.
        std::ofstream(dbDir.file("LOADORDER"), std::ios::app) << "schema/9999_probe.sql\n";
        PgConnection live(db.superuserConninfo());
        live.exec("SET ROLE zared4_owner");
        live.exec("CREATE TABLE kveth.probe (id integer PRIMARY KEY, ten text NOT NULL, so numeric(10, 2))");
        // The row is there to show that the repairs keep existing data.
        live.exec("INSERT INTO kveth.probe VALUES (1, 'một', 5)");
        // With the matching checksum recorded, the script counts as applied, so migrateLive() does
        // not run it and the missing parts are left for the comparison to find.
        live.exec(
            "INSERT INTO zared4_meta.applied_script (script, checksum) VALUES ('schema/9999_probe.sql', $1)",
            {digestHex(EVP_sha256(), kProbeScript)});
        // A stale overload of an application function, and a helper of an extension's kind in public.
        live.exec("CREATE FUNCTION kveth.pnammoi(pma_dv2 text, pnam integer, pcu integer) RETURNS integer "
                  "LANGUAGE sql AS 'SELECT 0'");
        live.exec("CREATE FUNCTION public.dblink_x() RETURNS integer LANGUAGE sql AS 'SELECT 1'");
    }
    // Works from the database postgres, since PostgreSQL cannot drop the database one is connected
    // to. FORCE ends connections still open to the standard database, and IF EXISTS covers the
    // tests that never build it.
    void TearDown() override {
        PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + standardName + " WITH (FORCE)");
        DailyLog::instance().switchOff();
    }

    StructureUpdate::Options options() {
        StructureUpdate::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.liveDatabase = db.name();
        o.standardDatabase = standardName;
        o.dbDir = dbDir.path();
        o.scriptFolder = logFolder.path();
        o.unit = "DEMO";
        o.year = 2025;
        o.log = [this](const std::string& line) { lines.push_back(line); };
        return o;
    }
    SchemaSnapshot snapshot(const std::string& database) {
        PgConnection conn(TestCluster::instance().cluster().conninfo(database));
        return SchemaSnapshot::read(conn);
    }

    TestDatabase db;
    // The process id keeps test processes running at the same time on one cluster from using the
    // same standard database.
    std::string standardName = "zared4_chuan_" + std::to_string(getpid());
    PrivateTempFolder programFolder, dbDir, logFolder;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(StructureUpdateTest, RepairsWhatIsMissingAndOnlyThat) {
    StructureUpdate update(options());
    ASSERT_TRUE(update.scriptsPresent());
    ASSERT_TRUE(update.serverReachable());
    EXPECT_TRUE(update.migrateLive().empty());
    update.buildStandard();
    auto difference = update.compareAndRepair();

    // The expressions appear as PostgreSQL prints them back, so 'x' becomes 'x'::text and so >= 0
    // becomes (so >= (0)::numeric). Columns come before the constraints and indexes that may refer
    // to them.
    EXPECT_EQ(readFile(update.changeScriptPath()),
              "ALTER TABLE kveth.probe ALTER COLUMN ten SET DEFAULT 'x'::text;\n"
              "ALTER TABLE kveth.probe ADD COLUMN ghi_chu text;\n"
              "ALTER TABLE kveth.probe ADD CONSTRAINT probe_so_check CHECK ((so >= (0)::numeric));\n"
              "CREATE INDEX probe_ten ON kveth.probe USING btree (ten);\n");
    EXPECT_TRUE(difference.notApplied.empty());
    EXPECT_EQ(snapshot(db.name()), snapshot(standardName));
    PgConnection live(db.superuserConninfo());
    EXPECT_EQ(live.scalar("SELECT ten || so FROM kveth.probe"), "một5.00") << "no row is lost";

    // Only the overload with three arguments goes, because no script defines it. The one with two
    // arguments stays, as does the function in public, which belongs to no application schema.
    auto dropped = update.replaceFunctions();
    EXPECT_EQ(dropped, std::vector<std::string>{"FUNCTION kveth.pnammoi(text,integer,integer)"});
    EXPECT_TRUE(live.scalar("SELECT to_regprocedure('kveth.pnammoi(text,integer)')").has_value());
    EXPECT_TRUE(live.scalar("SELECT to_regprocedure('public.dblink_x()')").has_value());

    // A second run finds nothing to do.
    StructureUpdate again(options());
    again.buildStandard();
    EXPECT_TRUE(again.compareAndRepair().repairs.empty());
    // The script is empty because the first run left no difference between the two databases.
    EXPECT_EQ(readFile(again.changeScriptPath()), "");
    EXPECT_TRUE(again.replaceFunctions().empty());
}

TEST_F(StructureUpdateTest, ReportsButNeverAppliesWhatNeedsADropOrATypeChange) {
    PgConnection live(db.superuserConninfo());
    live.exec("SET ROLE zared4_owner");
    // Four deviations, matching the count of four below: a wider type, a column the script lacks,
    // a check of the same name with another condition, and a default on id. Putting any of them
    // right would mean a drop or a type change.
    live.exec("ALTER TABLE kveth.probe ALTER COLUMN so TYPE numeric(12, 2), ADD COLUMN thua text, "
              "ADD CONSTRAINT probe_so_check CHECK (so > 1), ALTER COLUMN id SET DEFAULT 7");
    StructureUpdate update(options());
    update.buildStandard();
    auto difference = update.compareAndRepair();
    EXPECT_EQ(difference.notApplied.size(), 4u);
    // The repairs are not empty here, since ten's default, ghi_chu and the index are still
    // missing; none of them may contain a drop.
    for (const auto& repair : difference.repairs)
        EXPECT_EQ(repair.find("DROP"), std::string::npos) << repair;
    EXPECT_EQ(live.scalar("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                          "WHERE attrelid = 'kveth.probe'::regclass AND attname = 'so'"),
              "numeric(12,2)");
    bool logged = false;
    for (const auto& line : lines)
        logged = logged || line.find("Không tự sửa: Cột kveth.probe.so có kiểu numeric(12,2)") == 0;
    EXPECT_TRUE(logged);
}

TEST_F(StructureUpdateTest, AFailingRepairOrScriptStopsAndNamesIt) {
    PgConnection live(db.superuserConninfo());
    live.exec("INSERT INTO kveth.probe VALUES (2, 'hai', -1)"); // breaks the check to be added
    StructureUpdate update(options());
    update.buildStandard();
    try {
        update.compareAndRepair();
        FAIL() << "the repair should fail";
    } catch (const StructureUpdateError& e) {
        // The error must carry both the constraint's name and the server's own reason, so that the
        // user can find the offending rows.
        EXPECT_NE(std::string(e.what()).find("probe_so_check"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("violated"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(live.scalar("SELECT to_regclass('kveth.probe_ten')").has_value()) << "one transaction";

    std::ofstream(dbDir.file("functions/kveth_year.sql"), std::ios::app) << "\nSELECT khong_co_ham();\n";
    try {
        update.replaceFunctions();
        FAIL() << "the script should fail";
    } catch (const StructureUpdateError& e) {
        EXPECT_NE(std::string(e.what()).find("functions/kveth_year.sql"), std::string::npos) << e.what();
    }
    // The stale overload, which a successful run drops, is still there after the failing script.
    EXPECT_TRUE(live.scalar("SELECT to_regprocedure('kveth.pnammoi(text,integer,integer)')").has_value());
}

TEST_F(StructureUpdateTest, StandardCatalogueRowsComeIntoTheUnitsYearOnce) {
    PgConnection live(db.superuserConninfo());
    // The year is made before the standard rows below are added, so it lacks exactly those.
    live.exec("SELECT kveth.pnammoi('DEMO', 2025)");
    live.exec("INSERT INTO kveth.dmmucthu_chuan VALUES ('9000', 'Thu thử', NULL, 'C')");
    live.exec("INSERT INTO kveth.dmtk_chuan (ma_hieu, ten_hieu) VALUES ('111', 'Tiền mặt')");
    live.exec("INSERT INTO kveth.dmlk_chuan (ma_hieu, ten_hieu) VALUES ('070071', 'Giáo dục mầm non')");
    live.exec("INSERT INTO kveth.dmnkp_chuan (ma_hieu, ten_hieu) VALUES ('13', 'Kinh phí thường xuyên')");
    live.exec("DELETE FROM kveth.dmmucchi WHERE ma_dv2 = 'DEMO' AND nam = 2025 AND ma_hieu = '6000'");
    live.exec("UPDATE kveth.dmmucchi SET ten_hieu = 'Tên riêng' WHERE ma_dv2 = 'DEMO' AND nam = 2025 "
              "AND ma_hieu = '6100'");
    // The unit's own title stays; a default it lacks comes back.
    live.exec("UPDATE kveth.sysvar SET varvalue = 'GIÁM ĐỐC' WHERE ma_dv2 = 'DEMO' AND nam = 2025 "
              "AND varname = 'M_TTDV'");
    live.exec("DELETE FROM kveth.sysvar WHERE ma_dv2 = 'DEMO' AND nam = 2025 AND varname = 'M_KTT'");
    StructureUpdate update(options());
    // The sum is 4 + 1 + 1: four new standard rows, the deleted 6000 and the deleted M_KTT. The
    // renamed 6100 and the changed M_TTDV exist and are not counted.
    EXPECT_EQ(update.checkStandardCatalogues(), 6) << "6000, M_KTT and one of each test row";
    EXPECT_EQ(update.checkStandardCatalogues(), 0);
    EXPECT_EQ(live.scalar("SELECT ten_hieu FROM kveth.dmmucchi WHERE ma_dv2 = 'DEMO' AND nam = 2025 "
                          "AND ma_hieu = '6100'"),
              "Tên riêng");
    EXPECT_EQ(
        live.scalar("SELECT string_agg(varname || '=' || varvalue, ',' ORDER BY varname) FROM kveth.sysvar "
                    "WHERE ma_dv2 = 'DEMO' AND nam = 2025"),
        "M_KTT=KẾ TOÁN TRƯỞNG,M_NLB=NGƯỜI LẬP BIỂU,M_TTDV=GIÁM ĐỐC");
    EXPECT_EQ(live.scalar("SELECT kveth.pcheckchuan('DEMO', 2030)"), "0") << "no year is made";
}

TEST_F(StructureUpdateTest, ThePublishedNationalUnitListAddsTheUnitsTheDatabaseLacks) {
    StructureUpdate::Options o = options();
    o.nationalUnitList = logFolder.file("dmdv.csv");
    // The list file does not exist yet at this point, which counts as nothing to do and not as an
    // error.
    EXPECT_EQ(StructureUpdate(o).loadNationalUnits(), 0) << "no list, nothing to add";

    // One unit comes out of four rows. The header is matched whatever its case or order, and T01
    // is trimmed; its second row is a duplicate, the row without a code is skipped, and DEMO
    // already exists.
    std::ofstream(o.nationalUnitList) << "ten_cq2,MA_DV2,ma_tinh\n"
                                         "TRƯỜNG MỚI, T01 ,01\n"
                                         "TRƯỜNG TRÙNG,T01,01\n"
                                         "KHÔNG MÃ,,01\n"
                                         "ĐỔI TÊN,DEMO,99\n";
    PgConnection live(db.superuserConninfo());
    const std::string demo =
        live.scalar("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DEMO'").value_or("");
    EXPECT_EQ(StructureUpdate(o).loadNationalUnits(), 1);
    EXPECT_EQ(live.scalar("SELECT ten_cq2 || '/' || ma_tinh FROM public.dmdv WHERE ma_dv2 = 'T01'"),
              "TRƯỜNG MỚI/01");
    EXPECT_EQ(live.scalar("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DEMO'"), demo) << "kept as it is";
    EXPECT_EQ(StructureUpdate(o).loadNationalUnits(), 0);

    std::ofstream(o.nationalUnitList) << "ma_dv2,ghi_chu\nT02,x\n";
    try {
        StructureUpdate(o).loadNationalUnits();
        FAIL() << "a column of no unit list";
    } catch (const StructureUpdateError& e) {
        EXPECT_NE(std::string(e.what()).find("cột \"ghi_chu\""), std::string::npos) << e.what();
    }
    // The unknown column refuses the list as a whole, so its otherwise usable unit is not added
    // either.
    EXPECT_FALSE(live.scalar("SELECT 1 FROM public.dmdv WHERE ma_dv2 = 'T02'").has_value());

    // The list may record a unit's superior, never who created it here.
    std::ofstream(o.nationalUnitList) << "ma_dv2,ma_cq1\nT03, DEMO \nT04,\n";
    EXPECT_EQ(StructureUpdate(o).loadNationalUnits(), 2);
    // Shows T03's superior trimmed to DEMO and T04's empty field stored as NULL, printed as a
    // dash. The creator stays NULL for both.
    EXPECT_EQ(
        live.scalar("SELECT string_agg(ma_dv2 || '>' || coalesce(ma_cq1, '-') || '/' || "
                    "coalesce(ma_dvtao, '-'), ',' ORDER BY ma_dv2) FROM public.dmdv WHERE ma_dv2 > 'T02'"),
        "T03>DEMO/-,T04>-/-");
    // A held unit with no superior takes the list's; one already recorded keeps its own.
    std::ofstream(o.nationalUnitList) << "ma_dv2,ma_cq1\nT04,DEMO\nT03,T04\n";
    // The result counts added units only, so it is 0 although T04 receives a superior here.
    EXPECT_EQ(StructureUpdate(o).loadNationalUnits(), 0);
    EXPECT_EQ(live.scalar("SELECT string_agg(ma_dv2 || '>' || coalesce(ma_cq1, '-'), ',' ORDER BY ma_dv2) "
                          "FROM public.dmdv WHERE ma_dv2 > 'T02'"),
              "T03>DEMO,T04>DEMO");
    // A column for the creator is refused even with a valid unit as its value.
    std::ofstream(o.nationalUnitList) << "ma_dv2,ma_dvtao\nT05,DEMO\n";
    EXPECT_THROW(StructureUpdate(o).loadNationalUnits(), StructureUpdateError);
}
