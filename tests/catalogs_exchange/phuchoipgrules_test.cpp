/*
 * Runs the restore rules with real archives and a real test database, while the steps that would
 * act on the server are replaced by notes in `events`. SetUp stores one row, K1, and backs it up;
 * a test then changes the table, runs the restore and reads the table again to see which state
 * won. The fixture's fields steer the replaced steps (`installed`, `typed`) and count their use
 * (`asked`, `unpacked`). The text in `events` gives the order of the server steps, and an empty
 * one means the server was left alone.
 */
#include "databasebackup.h"
#include "databaserestore.h"
#include "msgboxrecorder.h"
#include "pgconnection.h"
#include "phuchoipgrules.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "qtapp.h"
#include "testcluster.h"
#include "ziparchive.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The first is what the rules try by themselves; the second opens an archive only after the user
// has typed it.
const std::string kPassword = "mật khẩu cài đặt";
const std::string kOldPassword = "mật khẩu cũ";

// The restore driven against a test database standing for the live one; what it did to the server is noted.
class PhucHoiPgRulesTest : public ::testing::Test {
protected:
    // K1 is inserted before the backup, so it is in the archive. Rows that a test adds later are
    // not, which tells a restored table from an untouched one.
    void SetUp() override {
        ensureQtApp();
        PgConnection(db.superuserConninfo())
            .exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'K1', "
                  "'Khối 1')");
        DatabaseBackup::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.database = db.name();
        o.archivePassword = kPassword;
        auto made = DatabaseBackup(o).BackupPg(folder.path());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without an
        // archive.
        ASSERT_TRUE(made.ok()) << made.error;
        archive = made.path;
    }

    // The functions hold `this` and read the fields when called, so a test can set `installed` or
    // `typed` before Run. The fixture has to outlive the returned Machine.
    PhucHoiPgRules::Machine machine() {
        PhucHoiPgRules::Machine m;
        m.PostgresInstalled = [this] { return installed; };
        m.StartCluster = [] {};
        m.ArchivePassword = [] { return kPassword; };
        // An empty optional stands for a user who typed no password. The count shows whether the
        // question was put at all.
        m.AskPassword = [this]() -> std::optional<std::string> {
            ++asked;
            return typed;
        };
        // Builds a new DatabaseRestore for each call, since the password can differ between tries.
        // The functions below copy this lambda, because the local one is gone when machine()
        // returns.
        auto restore = [this](const std::string& password) {
            DatabaseRestore::Options o;
            o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
            o.archivePassword = password;
            return DatabaseRestore(o);
        };
        m.CheckArchive = [=, this](const std::string& a, const std::string& p) {
            ++unpacked;
            return restore(p).check(a);
        };
        // Works on the backup that CheckArchive has already read, so it needs no archive password
        // and does not add to `unpacked`.
        m.Replace = [=, this](const CheckedBackup& backup) { return restore({}).replace(backup, db.name()); };
        // The three server steps are only noted. The test database needs its server running, both
        // for Replace and for the queries that check the result.
        m.StopServer = [this] { events += "stop;"; };
        m.StartServer = [this] { events += "start;"; };
        m.Restart = [this] { events += "restart;"; };
        return m;
    }
    // The codes in order, as "K1,K9". string_agg gives NULL for an empty table; coalesce turns it
    // into an empty string, so the optional has a value to dereference.
    std::string rows() {
        return *PgConnection(db.superuserConninfo())
                    .scalar(
                        "SELECT coalesce(string_agg(ma_hieu, ',' ORDER BY ma_hieu), '') FROM kveth.dmkhoi");
    }
    // Writes an archive with one entry. Entry name and password are free, so a test can get either
    // of them wrong while the zip itself stays valid.
    std::string zipped(const std::string& name, const std::string& entry, const std::string& text,
                       const std::string& password) {
        std::string path = folder.file(name);
        auto zip = ZipArchive::create(path);
        zip.addData(entry, text, password);
        zip.commit();
        return path;
    }

    TestDatabase db;
    PrivateTempFolder folder;
    std::string archive;
    bool installed = true;
    std::optional<std::string> typed;
    int asked = 0;
    int unpacked = 0;
    std::string events;
};

} // namespace

// K9 is added after the backup, so it has to disappear: the restore replaces the data and does not
// merge it.
TEST_F(PhucHoiPgRulesTest, BringsBackTheBackedUpRowsAndRestarts) {
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'K9', 'sau sao "
              "lưu')");
    MsgBoxRecorder box(MsgResult::Yes);
    // The blanks around the path have to be trimmed, or the file would not be found.
    auto outcome = PhucHoiPgRules(machine()).Run(QString::fromStdString(" " + archive + " "));
    EXPECT_EQ(outcome, PhucHoiPgRules::Outcome::Restored);
    EXPECT_EQ(rows(), "K1");
    // After a success the restart takes the place of a start; a failed load gives "stop;start;"
    // instead.
    EXPECT_EQ(events, "stop;restart;");
    ASSERT_EQ(box.requests.size(), 2u);
    EXPECT_EQ(box.requests[0].text,
              "Dữ liệu kế toán cũ sẽ bị mất toàn bộ nếu bạn thực hiện phục hồi dữ liệu.\r"
              " Có chắc phục hồi dữ liệu không?");
    // With No as the default, a hasty Enter does not wipe the live data.
    EXPECT_EQ(box.requests[0].defaultButton, MsgDefault::No);
    EXPECT_EQ(box.requests[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.requests[1].text, "Đã phục hồi dữ liệu xong. Phần mềm ZARED4 sẽ thoát và chạy lại");
    EXPECT_EQ(unpacked, 1) << "the check and the restore share one unpacking";
}

// Each case has to leave K1 and K9 in the table and `events` empty, so a refusal comes before the
// server is stopped.
TEST_F(PhucHoiPgRulesTest, RefusalsChangeNothing) {
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'K9', 'sau sao "
              "lưu')");
    std::string notZip = folder.file("khong.zip");
    std::ofstream(notZip) << "không phải zip";
    std::string bytes;
    {
        std::ifstream in(archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // XOR with a nonzero value changes the byte whatever it was, and the file keeps its length.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    std::string damaged = folder.file("hong.zip");
    std::ofstream(damaged, std::ios::binary) << bytes;
    std::string script = folder.file("zared4.sql");
    std::ofstream(script) << std::string(100000, '-') << "\n"; // large enough for 7-Zip to compress it
    std::string lzma = folder.file("lzma.zip");
    // Makes a zip with a compression method the restore is expected to turn down. If 7z fails, the
    // test stops here, so the "unsupported" case does not run without its file.
    ASSERT_EQ(
        ProcessRunner::run("/usr/bin/7z", {"a", "-tzip", "-mm=LZMA", "-mem=AES256", "-pabc", lzma, script})
            .exitCode,
        0);
    struct Case {
        std::string name;
        std::string file;
        int answer;
        bool installed;
        std::optional<std::string> typed;
        // Compared as a prefix, so the start of a long question is enough.
        std::string message; // first message shown
        PhucHoiPgRules::Outcome outcome;
    };
    using O = PhucHoiPgRules::Outcome;
    // For the refusals the first message is already the reason, not the question about losing the
    // data: the user is asked to confirm only once the archive has passed. In the last case that
    // question is the first message, and No ends the run as Cancelled.
    const std::vector<Case> cases = {
        {"missing file",
         folder.file("khong-co.zip"),
         MsgResult::Yes,
         true,
         {},
         "File: " + folder.file("khong-co.zip") + " không có!",
         O::Refused},
        {"no PostgreSQL", archive, MsgResult::Yes, false, {}, "Máy tính không cài PostgreSQL!", O::Refused},
        {"missing entry",
         zipped("entry.zip", "khac.sql", "SELECT 1;", kPassword),
         MsgResult::Yes,
         true,
         {},
         DatabaseRestore::kNotOurArchive,
         O::Refused},
        {"wrong password, none typed",
         zipped("pw.zip", "zared4.sql", "SELECT 1;", "khác"),
         MsgResult::Yes,
         true,
         {},
         DatabaseRestore::kNotOurArchive,
         O::Refused},
        {"wrong password typed", zipped("pw2.zip", "zared4.sql", "SELECT 1;", "khác"), MsgResult::Yes, true,
         kOldPassword, DatabaseRestore::kNotOurArchive, O::Refused},
        {"not a zip", notZip, MsgResult::Yes, true, {}, DatabaseRestore::kNotOurArchive, O::Refused},
        // Neither a damaged archive nor one we cannot read asks for a password that could not help.
        {"damaged", damaged, MsgResult::Yes, true, kPassword, DatabaseRestore::kNotOurArchive, O::Refused},
        {"unsupported", lzma, MsgResult::Yes, true, kPassword, DatabaseRestore::kNotOurArchive, O::Refused},
        {"answered No", archive, MsgResult::No, true, {}, "Dữ liệu kế toán cũ", O::Cancelled},
    };
    for (const auto& c : cases) {
        installed = c.installed;
        typed = c.typed;
        // Made anew for each case, so requests[0] is the first message of this run.
        MsgBoxRecorder box(c.answer);
        EXPECT_EQ(PhucHoiPgRules(machine()).Run(QString::fromStdString(c.file)), c.outcome) << c.name;
        ASSERT_FALSE(box.requests.empty()) << c.name;
        EXPECT_TRUE(box.requests[0].text.startsWith(QString::fromStdString(c.message)))
            << c.name << ": " << box.requests[0].text.toStdString();
        EXPECT_EQ(rows(), "K1,K9") << c.name;
        EXPECT_EQ(events, "") << c.name;
    }
    // `asked` adds up over the whole loop: one for each of the two wrong-password cases and none
    // for the other seven.
    EXPECT_EQ(asked, 2) << "only a wrong password asks for the old archive's";
}

// The script from the good archive is packed again under the other password, so the password is
// all that differs. The first check fails, the user is asked once, and the typed password opens
// it.
TEST_F(PhucHoiPgRulesTest, AnOldArchiveOpensWithThePasswordTheUserTypes) {
    std::string script = ZipArchive::openForReading(archive, kPassword).readEntry("zared4.sql");
    std::string old = zipped("old.zip", "zared4.sql", script, kOldPassword);
    // Empties the table, so K1 can only come from the archive.
    PgConnection(db.superuserConninfo()).exec("DELETE FROM kveth.dmkhoi");
    typed = kOldPassword;
    MsgBoxRecorder box(MsgResult::Yes);
    EXPECT_EQ(PhucHoiPgRules(machine()).Run(QString::fromStdString(old)), PhucHoiPgRules::Outcome::Restored);
    EXPECT_EQ(rows(), "K1");
    EXPECT_EQ(asked, 1);
}

// The two scripts fail at different points. The first passes the check and breaks while loading,
// after the stop, so the server has to be started again; the second is refused by the check, and
// the server is not touched.
TEST_F(PhucHoiPgRulesTest, AFailingLoadShowsTheErrorKeepsTheLiveDatabaseAndStartsTheServerAgain) {
    // Framed by the opening and closing lines of a PostgreSQL dump, so it passes as one. The text
    // put into an int column then raises the error while loading.
    const std::string failing = "--\n-- PostgreSQL database dump\n--\nCREATE TABLE public.a (x int);\n"
                                "INSERT INTO public.a VALUES ('không phải số');\n"
                                "-- PostgreSQL database dump complete\n";
    // COPY TO PROGRAM makes the server run a command. The framing is the same as above, so the
    // refusal is due to this statement.
    const std::string program = "--\n-- PostgreSQL database dump\n--\nCOPY (SELECT 1) TO PROGRAM 'id';\n"
                                "-- PostgreSQL database dump complete\n";
    struct Case {
        std::string file;
        std::string message;
        std::string events;
    };
    const std::vector<Case> cases = {
        {zipped("fail.zip", "zared4.sql", failing, kPassword), "invalid input syntax", "stop;start;"},
        {zipped("program.zip", "zared4.sql", program, kPassword), DatabaseRestore::kNotOurArchive, ""},
    };
    for (const auto& c : cases) {
        events.clear();
        MsgBoxRecorder box(MsgResult::Yes);
        PhucHoiPgRules(machine()).Run(QString::fromStdString(c.file));
        // The last message is the one examined, because the question about losing the data can
        // come before it.
        ASSERT_FALSE(box.requests.empty());
        EXPECT_TRUE(box.requests.back().text.contains(QString::fromStdString(c.message)))
            << box.requests.back().text.toStdString();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(rows(), "K1");
    }
}
