#include "formtesting.h"
#include "msgboxrecorder.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "tbackupcdform.h"
#include "xorrisoburner.h"
#include "xorrisooutput.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The form with a burner that writes into image files; the backup writes `bytes` as the archive.
struct BurnSetup {
    // An empty `program` leaves the burner's own program path in place. The devices are set before
    // the form is built, because the form takes ownership of the burner and fills its drive list
    // from it.
    explicit BurnSetup(QList<DiscBurner::Device> devices, const QString& program = {}) {
        // Qt needs its application object before the first widget is constructed.
        ensureQtApp();
        auto burner = std::make_unique<XorrisoBurner>();
        burner->ExtraDevices = devices;
        if (!program.isEmpty())
            burner->Program = program;
        form = std::make_unique<TBackupCDForm>(nullptr, std::move(burner));
        form->BRType = 1;
        // The fixed seed gives the same 300000 bytes on each run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int i = 0; i < 300000; ++i)
            bytes += char(random());
        // The lambda keeps `this`, so the setup must stay where it was built while the form can
        // still call it. The fixed file name is what the tests look for in the log, in the file
        // label and on the disc.
        form->BackupPg = [this](const std::string& folder) {
            ++backups;
            archiveFolder = folder;
            std::string path = folder + "/DULIEU_ZARED4_2025_03_05_14_07_09.zip";
            // The temporary stream is closed at the end of this statement, so the archive is
            // complete on disk before its path is returned.
            std::ofstream(path, std::ios::binary) << bytes;
            return BackupResult{path, ""};
        };
    }
    // Presses accept and waits until the job's closing message (or any message that ends it) shows.
    bool burn(MsgBoxRecorder& box) {
        form->btChapNhan->click();
        // Waiting this way keeps Qt's events running, which the job needs to report back. Only the
        // exact closing text ends the wait early; without it the result is false after 60 seconds.
        return QTest::qWaitFor(
            [&] {
                for (const auto& r : box.requests)
                    if (r.text == "Đã thực hiện xong")
                        return true;
                return false;
            },
            60000);
    }
    QString log() const { return form->mLog->toPlainText(); }

    std::unique_ptr<TBackupCDForm> form;
    std::string bytes;
    // Remembered so that a test can check that the folder is gone after the job.
    std::string archiveFolder;
    // Stays 0 when the form gives up before it starts a backup.
    int backups = 0;
};

} // namespace

TEST(TBackupCDForm, FormatsItsLogTimeAndCaption) {
    const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 9));
    // With no detail the line still ends in the space after the bracket.
    EXPECT_EQ(TBackupCDForm::LogLine(at, "Bắt đầu kiểm tra kết quả ghi ra đĩa CD/DVD...", ""),
              "05.03.2025 14:07:09 [Bắt đầu kiểm tra kết quả ghi ra đĩa CD/DVD...] ");
    EXPECT_EQ(TBackupCDForm::LogLine(at, "Đã kiểm tra xong", "0 lỗi"),
              "05.03.2025 14:07:09 [Đã kiểm tra xong] 0 lỗi");
    // 3723000 ms is 3600 + 120 + 3 seconds, hence 01:02:03. The next case shows that a part of a
    // second is cut off, not rounded up.
    EXPECT_EQ(TBackupCDForm::ElapsedText(3723000), "01:02:03");
    EXPECT_EQ(TBackupCDForm::ElapsedText(999), "00:00:00");
    // One decimal is kept, so 12.345 shows as 12.3. The flag chooses the wording: false for
    // writing, true for checking.
    EXPECT_EQ(TBackupCDForm::ProgressCaption(12.345, false, "/dev/sr0", "DULIEU"),
              "12.3% Đang ghi /dev/sr0: [DULIEU]");
    EXPECT_EQ(TBackupCDForm::ProgressCaption(100, true, "/dev/sr1", "X"), "100.0% Kiểm tra /dev/sr1: [X]");
}

TEST(XorrisoOutput, ReadsTheEventsOfItsPacketOutput) {
    using K = DiscEvent::Kind;
    // An empty `expected` means that the line must give no event.
    struct Case {
        QString line;
        std::optional<DiscEvent> expected;
    };
    // The near misses matter most here. A writing line also carries fifo and buffer percentages,
    // yet 2.9 must win over 17 and 50. An UPDATE line without a percentage gives nothing. An added
    // file is reported by its path on the disc, not by its source. A NOTE that merely quotes
    // 'SORRY' in its text is not a problem, since the severity field decides.
    const std::vector<Case> cases = {
        {"I:1: xorriso : UPDATE : Writing:       4304s    2.9%   fifo  17%  buf  50%",
         DiscEvent{K::Progress, 2.9, {}}},
        {"I:1: xorriso : UPDATE : Writing:      28689s   19.6%   fifo   0%  buf  50%   59.2xD ",
         DiscEvent{K::Progress, 19.6, {}}},
        {"I:1: xorriso : UPDATE :  23.44% done, estimate finish Thu Dec 17 08:40:01 2026",
         DiscEvent{K::Progress, 23.44, {}}},
        {"I:1: xorriso : UPDATE :       1 files added in 1 seconds", std::nullopt},
        {"I:1: Added to ISO image: file '/DULIEU_ZARED4_2025_03_05_14_07_09.zip'='/tmp/a/DULIEU.zip'",
         DiscEvent{K::FileAdded, 0, "/DULIEU_ZARED4_2025_03_05_14_07_09.zip"}},
        {"I:1: Writing to 'stdio:/tmp/n/img.iso' completed successfully.",
         DiscEvent{K::WriteCompleted, 100, {}}},
        {"R:1: MD5 MISMATCH: '/DULIEU.zip'", DiscEvent{K::Md5Mismatch, 0, "/DULIEU.zip"}},
        {"R:1: File contents and their MD5 checksums match.", DiscEvent{K::Md5Match, 0, {}}},
        {"R:1: Not a single file with MD5 checksum was found. (There is no MD5 checksum array loaded.)",
         DiscEvent{
             K::NoMd5, 0,
             "Not a single file with MD5 checksum was found. (There is no MD5 checksum array loaded.)"}},
        {"I:1: libburn : FAILURE : File object '/dev/sr0' not found",
         DiscEvent{K::Problem, 0, "File object '/dev/sr0' not found"}},
        {"I:1: xorriso : FAILURE : Cannot acquire drive '/dev/sr0'",
         DiscEvent{K::Problem, 0, "Cannot acquire drive '/dev/sr0'"}},
        {"I:1: xorriso : SORRY : No drives found", DiscEvent{K::Problem, 0, "No drives found"}},
        {"I:1: xorriso : NOTE : Tolerated problem event of severity 'SORRY'", std::nullopt},
        {"I:1: Media summary: 1 session, 1496 data blocks, 2992k data, 70.4g free", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XorrisoOutput::Parse(c.line), c.expected) << c.line.toStdString();
}

TEST(TBackupCDForm, BurnsTheArchiveIntoAnImageThatHoldsItWhole) {
    PrivateTempFolder folder;
    const QString image = QString::fromStdString(folder.file("dia.iso"));
    BurnSetup setup({{"stdio:" + image, "Tệp ảnh đĩa"}});
    EXPECT_EQ(setup.form->windowTitle(), "Sao lưu và phục hồi dữ liệu");
    ASSERT_EQ(setup.form->cbDrives->currentText(), "Tệp ảnh đĩa");
    MsgBoxRecorder box;
    ASSERT_TRUE(setup.burn(box));
    ASSERT_FALSE(box.requests.empty());
    EXPECT_EQ(box.requests.back().text, "Đã thực hiện xong");
    const QString log = setup.log();
    // The entry that ends in a newline proves that the start of the check is logged with no detail
    // after it.
    for (const char* line :
         {"[Đang thực hiện sao lưu dữ liệu...] ", "[Đang thực hiện ghi ra đĩa CD/DVD...] ",
          "[Đã ghi xong!] Không có lỗi...", "[Bắt đầu kiểm tra kết quả ghi ra đĩa CD/DVD...] \n",
          "[Đang kiểm tra file:] DULIEU_ZARED4_2025_03_05_14_07_09.zip", "[Đã kiểm tra xong] 0 lỗi"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
    EXPECT_EQ(setup.form->pbProgress->value(), 100);
    EXPECT_EQ(setup.form->lblSpeed->text(), "max.");
    EXPECT_EQ(setup.form->lblFile->text(), "DULIEU_ZARED4_2025_03_05_14_07_09.zip");
    EXPECT_TRUE(setup.form->windowTitle().startsWith("100.0% ")) << setup.form->windowTitle().toStdString();
    EXPECT_FALSE(fs::exists(setup.archiveFolder)) << "the archive's private folder goes with the job";

    const std::string out = folder.file("ra.zip");
    // A separate xorriso run reads the image back, so the result does not rest on the form's own
    // check. Extraction to disk has to be enabled with -osirrox first.
    ASSERT_EQ(
        ProcessRunner::run("/usr/bin/xorriso", {"-osirrox", "on", "-indev", "stdio:" + image.toStdString(),
                                                "-extract", "/DULIEU_ZARED4_2025_03_05_14_07_09.zip", out})
            .exitCode,
        0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both 300000-byte strings.
    EXPECT_TRUE(readFile(out) == setup.bytes);
}

TEST(TBackupCDForm, NoBurnerNoDriveOrNoDiscSayWhyAndBurnNothing) {
    {
        // The program path does not exist, and the form must notice this before it makes a backup.
        BurnSetup setup({{"stdio:/tmp/x.iso", "x"}}, "/khong/co/xorriso");
        MsgBoxRecorder box;
        setup.form->btChapNhan->click();
        ASSERT_EQ(box.requests.size(), 1u);
        EXPECT_EQ(box.requests[0].text, "Máy tính chưa cài chương trình ghi đĩa xorriso");
        EXPECT_EQ(setup.backups, 0);
    }
    {
        BurnSetup setup({});
        // The list can still hold the machine's real drives. The skip returns from the whole test,
        // so the case further down does not run on such a machine either.
        if (setup.form->cbDrives->count() > 0)
            GTEST_SKIP() << "this machine has a disc drive";
        MsgBoxRecorder box;
        setup.form->btChapNhan->click();
        ASSERT_EQ(box.requests.size(), 1u);
        EXPECT_EQ(box.requests[0].text, "Không tìm thấy ổ ghi đĩa CD/DVD");
        EXPECT_EQ(setup.backups, 0);
    }
    // A drive without a disc: the user is warned, the burn is tried and its failure logged.
    PrivateTempFolder folder;
    // The image lies in folders that do not exist, so the write cannot open its target.
    BurnSetup setup({{"stdio:" + QString::fromStdString(folder.file("khong/co/dia.iso")), "Ổ trống"}});
    MsgBoxRecorder box;
    // The closing message is also shown after a failed burn, so this wait succeeds.
    ASSERT_TRUE(setup.burn(box));
    ASSERT_EQ(box.requests.size(), 2u);
    EXPECT_EQ(box.requests[0].text, "Cho đĩa vào ổỔ trống");
    EXPECT_TRUE(setup.log().contains("[Đã ghi xong] Lỗi: ")) << setup.log().toStdString();
    // A failed write must not be followed by a check of the disc.
    EXPECT_FALSE(setup.log().contains("Đã kiểm tra xong"));
    // The failed attempt must not have created the missing folders.
    EXPECT_FALSE(fs::exists(folder.file("khong")));
}
