/*
 * Runs the database update form against a real PostgreSQL test cluster and checks both what the
 * user is told and what the database holds afterwards. The fixture supplies the form's two
 * callbacks: Steps builds the update from test options, and FunctionCount counts functions for the
 * summary. A MsgBoxRecorder stands in for the user, so it must exist before the form can ask
 * anything. One test damages its database first and lets the form repair it; the other works on an
 * undamaged one.
 */
#include "databasemigrator.h"
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "structureupdate.h"
#include "testcluster.h"
#include "tupdatedbform.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace {

class TUpdateDbFormTest : public ::testing::Test {
protected:
    void SetUp() override { ensureQtApp(); }
    void TearDown() override {
        PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
        // The drop runs from the postgres database because a database cannot be dropped over a
        // connection to itself. FORCE ends sessions still open on it, and IF EXISTS covers a test
        // that never created it.
        admin.exec("DROP DATABASE IF EXISTS " + standard + " WITH (FORCE)");
    }
    // The update of the test's own database, as the form would make it.
    auto steps(const std::string& dbDir, const std::string& nationalUnitList = {}) {
        // The options are built only when the form calls this, since the form supplies the log
        // function. The lambda keeps the fixture pointer, so it must not outlive the test.
        return [this, dbDir, nationalUnitList](std::function<void(const std::string&)> log) {
            StructureUpdate::Options o = options(dbDir, log);
            o.nationalUnitList = nationalUnitList;
            return std::unique_ptr<StructureUpdateSteps>(std::make_unique<StructureUpdate>(o));
        };
    }
    StructureUpdate::Options options(const std::string& dbDir, std::function<void(const std::string&)> log) {
        StructureUpdate::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.liveDatabase = db.name();
        o.standardDatabase = standard;
        o.dbDir = dbDir;
        // The update writes khac.sql into this folder, where the tests look for it.
        o.scriptFolder = logFolder.path();
        o.unit = "DEMO";
        o.year = 2025;
        o.log = std::move(log);
        return o;
    }

    // The functions of the application's schemas, counted as the form's summary counts them.
    std::function<int()> functionCount() {
        return [this] {
            return std::stoi(PgConnection(db.superuserConninfo())
                                 .exec("SELECT count(*) FROM pg_proc p JOIN pg_namespace s ON s.oid = "
                                       "p.pronamespace WHERE s.nspname IN ('kveth', 'expdv')")
                                 .value(0, 0));
        };
    }

    TestDatabase db;
    // The process id keeps test processes that share a cluster apart. TearDown drops the database
    // by this same name.
    std::string standard = "zared4_chuan_form_" + std::to_string(getpid());
    PrivateTempFolder logFolder;
};

} // namespace

TEST_F(TUpdateDbFormTest, FromTheMenuItAsksFirstThenRunsAndEndsWithWhatItAdded) {
    PgConnection live(db.superuserConninfo());
    // Four kinds of damage: a lost default, a missing column, a missing table and a missing
    // function. The summary expected below counts only the last three; the default shows up in the
    // log alone.
    live.exec("ALTER TABLE kveth.dmhdsn ALTER COLUMN id DROP DEFAULT");
    live.exec("ALTER TABLE kveth.dmnkpk DROP COLUMN chitiet");
    live.exec("DROP TABLE kveth.kbnkp");
    // The cast to regprocedure yields the name with its argument types, which gives DROP FUNCTION
    // an exact signature without spelling it out here.
    live.exec("DROP FUNCTION " +
              live.exec("SELECT oid::regprocedure FROM pg_proc WHERE proname = 'pnammoi'").value(0, 0));
    {
        // Answered No: nothing runs and the form goes.
        TUpdateDbForm form;
        // With Checknew set, showing the form is enough to make it ask and start. The other test
        // leaves it alone and calls DoCheck itself.
        form.Checknew = true;
        form.Steps = steps(DatabaseMigrator::defaultDbDir());
        form.FunctionCount = functionCount();
        MsgBoxRecorder no(MsgResult::No);
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
        ASSERT_EQ(no.requests.size(), 1u);
        EXPECT_EQ(no.requests[0].dialogType, MsgType::Confirmation);
        EXPECT_TRUE(form.mLog->toPlainText().isEmpty());
    }
    // The published national unit list: one unit the database holds, one it lacks.
    const std::string kUnits =
        "SELECT string_agg(ma_dv2 || ':' || ten_cq1 || '/' || ten_cq2, ' ' ORDER BY ma_dv2) FROM public.dmdv";
    // The query folds the whole unit table into one string ordered by code, so a single comparison
    // later proves that nothing else changed. T01 is expected at the end of it.
    const std::string demoBefore = live.scalar(kUnits).value_or("");
    // DEMO has different names here, which must not replace those in the database. The quoted name
    // of T01 contains a comma, so plain splitting at commas would break it. The temporary stream
    // closes at the end of the statement, before the form reads the file.
    std::ofstream(logFolder.file("dmdv.csv")) << "ma_dv2,ten_cq1,ten_cq2\n"
                                                 "DEMO,BỘ KHÁC,TÊN KHÁC\n"
                                                 "T01,\"SỞ Y TẾ, TỈNH A\",BỆNH VIỆN T01\n";
    TUpdateDbForm form;
    EXPECT_EQ(form.windowTitle(), "Cập nhật cấu trúc dữ liệu");
    form.Checknew = true;
    form.Steps = steps(DatabaseMigrator::defaultDbDir(), logFolder.file("dmdv.csv"));
    form.FunctionCount = functionCount();
    MsgBoxRecorder box(MsgResult::Yes);
    bool buttonsOffWhileRunning = false;
    form.show();
    // The buttons can only be observed during the run, so a timer samples them 50 ms after the
    // form is shown, while the wait below keeps the event loop going.
    QTimer::singleShot(
        50, [&] { buttonsOffWhileRunning = !form.btChapNhan->isEnabled() && !form.btHuyBo->isEnabled(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 120000));
    EXPECT_TRUE(buttonsOffWhileRunning);
    ASSERT_EQ(box.requests.size(), 2u);
    EXPECT_EQ(box.requests[0].dialogType, MsgType::Confirmation);
    EXPECT_EQ(box.requests[1].text,
              "Đã thêm 1 bảng, 1 cột và 1 hàm.\rĐã thêm 1 đơn vị vào danh mục đơn vị toàn quốc.");
    EXPECT_EQ(live.scalar(kUnits), demoBefore + " T01:SỞ Y TẾ, TỈNH A/BỆNH VIỆN T01") << "DEMO is kept";
    const QString log = form.mLog->toPlainText();
    for (const char* line :
         {"Bắt đầu cài đặt Database chuan...", "Compare..", "Tạo Function....", "Cập nhật danh mục chuẩn..."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
    // A column that lost its default gets it back.
    EXPECT_TRUE(
        log.contains("ALTER TABLE kveth.dmhdsn ALTER COLUMN id SET DEFAULT nextval('kveth.g_id'::regclass)"))
        << log.toStdString();
    EXPECT_TRUE(std::filesystem::exists(logFolder.file("khac.sql")));
}

TEST_F(TUpdateDbFormTest, SaysWhatIsMissingOrThatItIsDone) {
    PrivateTempFolder empty;
    TUpdateDbForm form;
    {
        // An empty folder has no LOADORDER, so the check must stop with a single message naming
        // that file. The block ends this recorder before the next one starts counting.
        form.Steps = steps(empty.path());
        MsgBoxRecorder box;
        EXPECT_FALSE(form.DoCheck());
        ASSERT_EQ(box.requests.size(), 1u);
        EXPECT_EQ(box.requests[0].text, QString::fromStdString("Thiếu file: " + empty.path() + "/LOADORDER"));
    }
    form.Steps = steps(DatabaseMigrator::defaultDbDir());
    MsgBoxRecorder box;
    form.FunctionCount = functionCount();
    EXPECT_TRUE(form.DoCheck());
    ASSERT_EQ(box.requests.size(), 1u);
    EXPECT_EQ(box.requests[0].text,
              "Đã kiểm tra cấu trúc các bảng xong\rKhông phải thêm bảng, cột hay hàm nào.");
    // file_size throws if the file does not exist, so this also proves that khac.sql is written
    // even with nothing to put in it.
    EXPECT_EQ(std::filesystem::file_size(logFolder.file("khac.sql")), 0u) << "nothing differs";
}
