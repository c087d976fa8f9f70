/*
 * Writes, reads and damages zip archives in a temporary folder and checks which ZipFailure each
 * fault is reported as. Archives come from three sources: ZipArchive itself, the 7z program, and
 * copies whose bytes or declared sizes were altered afterwards. Writing runs from create through
 * addFile or addData to commit, and the target path is untouched until that last call. Reading
 * opens with an optional password and may fail at opening or only when an entry is read, so most
 * failure checks wrap both steps in one lambda for failureOf. The last test needs no archive: it
 * checks how entry names map to paths under a folder.
 */
#include "forgedzip.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "ziparchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Mixes a backslash and multi-byte UTF-8 letters, so the password has more bytes than characters.
const std::string kPassword = "Mk:sao\\lưu 23 ký tự!";
// Archives of the old program: 23 single-byte characters.
const std::string kOldPassword = "Ab3:xY9\\mN2!pQ7-rS5tU8v";
// Non-ASCII text, quotes and a final newline make any conversion of the content show up in the
// comparisons.
const std::string kScript = "INSERT INTO kveth.dmdv VALUES ('Đơn vị: \"A\"', 1.25);\n";

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller opens it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns the expected ZipError into its failure code. Other exception types pass through and fail
// the test by themselves.
ZipFailure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ZipError& e) {
        return e.failure();
    }
    ADD_FAILURE() << "no ZipError";
    // Only satisfies the return type: the test has already been marked as failed, even where the
    // caller expects Unsupported.
    return ZipFailure::Unsupported;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // Builds a committed archive with one encrypted entry and one plain entry in a subfolder, in
    // that order. The source file stays in the test's folder beside it.
    std::string makeAesArchive() {
        std::string source = folder.file("zared4.sql");
        writeFile(source, kScript);
        std::string path = folder.file("backup.zip");
        auto archive = ZipArchive::create(path);
        archive.addFile("zared4.sql", source, kPassword, 1);
        archive.addData("thư mục/ghi chú.txt", "không mã hóa");
        archive.commit();
        return path;
    }

    // GoogleTest makes a new fixture object for each test, so file names such as out.sql can recur
    // between tests without clashing.
    PrivateTempFolder folder;
};

} // namespace

TEST_F(ZipArchiveTest, WritesAesEntriesThatReadBackOnlyWithThePassword) {
    std::string path = makeAesArchive();

    auto archive = ZipArchive::openForReading(path, kPassword);
    EXPECT_EQ(archive.entryNames(), (std::vector<std::string>{"zared4.sql", "thư mục/ghi chú.txt"}));
    EXPECT_EQ(archive.encryptionOf("zared4.sql"), ZipEncryption::Aes256);
    EXPECT_EQ(archive.encryptionOf("thư mục/ghi chú.txt"), ZipEncryption::None);
    EXPECT_EQ(archive.readEntry("zared4.sql"), kScript);
    std::string extracted = folder.file("out.sql");
    archive.extractEntry("zared4.sql", extracted);
    EXPECT_EQ(readFile(extracted), kScript);
    struct stat st {};
    ASSERT_EQ(stat(extracted.c_str(), &st), 0);
    // The extracted script must be readable by its owner alone, so the mode is compared exactly.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(path, "sai mật khẩu").readEntry("zared4.sql"); }),
              ZipFailure::WrongPassword);
    // A missing password is reported like a wrong one, and only at the read: the next check opens
    // the archive the same way and succeeds.
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(path).readEntry("zared4.sql"); }),
              ZipFailure::WrongPassword);
    // The unencrypted entry needs no password.
    EXPECT_EQ(ZipArchive::openForReading(path).readEntry("thư mục/ghi chú.txt"), "không mã hóa");
}

TEST_F(ZipArchiveTest, ReadsTraditionalPkwareArchivesOfOtherTools) {
    std::string source = folder.file("zared4.sql");
    writeFile(source, kScript);
    std::string path = folder.file("old.zip");
    // Another program makes the archive, so the reader is not merely tested against its own
    // writer. 7z stores the file under its bare name, which is why the entry is zared4.sql despite
    // the full source path.
    auto made = ProcessRunner::run("/usr/bin/7z",
                                   {"a", "-tzip", "-mem=ZipCrypto", "-p" + kOldPassword, path, source});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    auto archive = ZipArchive::openForReading(path, kOldPassword);
    EXPECT_EQ(archive.encryptionOf("zared4.sql"), ZipEncryption::TraditionalPkware);
    EXPECT_EQ(archive.readEntry("zared4.sql"), kScript);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(path, "sai").readEntry("zared4.sql"); }),
              ZipFailure::WrongPassword);
}

TEST_F(ZipArchiveTest, BadFilesAndMissingEntriesFailClearly) {
    std::string good = makeAesArchive();
    std::string bytes = readFile(good);
    std::string garbage = folder.file("garbage.zip");
    writeFile(garbage, "đây không phải tệp nén");
    std::string truncated = folder.file("truncated.zip");
    // A zip's directory stands at its end, so the first half has lost it and opening alone must
    // fail.
    writeFile(truncated, bytes.substr(0, bytes.size() / 2));
    std::string flipped = folder.file("flipped.zip");
    std::string changed = bytes;
    // XOR with a non-zero value is certain to change the byte, whatever it was.
    changed[75] = static_cast<char>(changed[75] ^ 0x5a); // inside the encrypted data of the first entry
    writeFile(flipped, changed);

    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(folder.file("none.zip"), kPassword); }),
              ZipFailure::InputOutput);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(garbage, kPassword); }), ZipFailure::Damaged);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(truncated, kPassword); }), ZipFailure::Damaged);
    // Either answer is accepted for this byte; the 7-Zip test below insists on Damaged for a byte
    // changed further into the data.
    auto damaged = failureOf([&] { ZipArchive::openForReading(flipped, kPassword).readEntry("zared4.sql"); });
    EXPECT_TRUE(damaged == ZipFailure::Damaged || damaged == ZipFailure::WrongPassword);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(good, kPassword).readEntry("khac.sql"); }),
              ZipFailure::NoSuchEntry);
    EXPECT_FALSE(ZipArchive::openForReading(good, kPassword).contains("khac.sql"));
}

TEST_F(ZipArchiveTest, ReadsSevenZipAesEntriesByTheirAuthenticationCodeAndTellsDamageFromAWrongPassword) {
    // 7-Zip writes AE-2: no CRC, the authentication code alone vouches for the data.
    std::string source = folder.file("zared4.sql");
    std::string text;
    // Whole copies of the script are appended until the text reaches 200000 bytes, so it ends on a
    // complete line slightly above that.
    while (text.size() < 200000)
        text += kScript;
    writeFile(source, text);
    std::string path = folder.file("7z.zip");
    ASSERT_EQ(
        ProcessRunner::run("/usr/bin/7z", {"a", "-tzip", "-mem=AES256", "-p" + kOldPassword, path, source})
            .exitCode,
        0);
    EXPECT_EQ(ZipArchive::openForReading(path, kOldPassword).readEntry("zared4.sql"), text);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(path, "sai").readEntry("zared4.sql"); }),
              ZipFailure::WrongPassword);

    std::string bytes = readFile(path);
    // Headers stand at the front and the directory at the end, so the middle byte belongs to the
    // entry's data. The password still checks out there, and the failure must be Damaged, not
    // WrongPassword.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    std::string flipped = folder.file("flipped.zip");
    writeFile(flipped, bytes);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(flipped, kOldPassword).readEntry("zared4.sql"); }),
              ZipFailure::Damaged);

    // The encryption is the same as above and the password is right; only the compression method
    // differs, so the refusal must be Unsupported.
    std::string lzma = folder.file("lzma.zip");
    ASSERT_EQ(ProcessRunner::run("/usr/bin/7z",
                                 {"a", "-tzip", "-mm=LZMA", "-mem=AES256", "-p" + kOldPassword, lzma, source})
                  .exitCode,
              0);
    EXPECT_EQ(failureOf([&] { ZipArchive::openForReading(lzma, kOldPassword).readEntry("zared4.sql"); }),
              ZipFailure::Unsupported);
}

TEST_F(ZipArchiveTest, AnEntryIsNeverReadPastTheSizeItDeclares) {
    // 4194304 equal bytes, which compress to very little while unpacking far beyond the 1000 bytes
    // declared below.
    const std::string big(4u << 20, 'x');
    // The empty password gives a plain entry, the other an AES one; the second round writes over
    // the first round's archive.
    for (const std::string& password : {std::string(), kPassword}) {
        std::string path = folder.file("bomb.zip");
        auto archive = ZipArchive::create(path);
        archive.addData("zared4.sql", big, password);
        archive.commit();
        declareFirstEntrySize(path, 1000);

        auto opened = ZipArchive::openForReading(path, password);
        std::string extracted = folder.file("out.sql");
        EXPECT_EQ(failureOf([&] { opened.extractEntry("zared4.sql", extracted); }), ZipFailure::Damaged)
            << (password.empty() ? "plain" : "AES");
        // A failed extraction must not leave the part it had already written.
        EXPECT_FALSE(fs::exists(extracted));
        EXPECT_EQ(failureOf([&] { opened.readEntry("zared4.sql"); }), ZipFailure::Damaged);
    }
}

TEST_F(ZipArchiveTest, ExtractionStopsBeforeTheDiskRunsShortAndFiltersWhatItWrites) {
    std::string path = makeAesArchive();
    auto archive = ZipArchive::openForReading(path, kPassword);
    std::string extracted = folder.file("out.sql");
    // No disk has this much free space, so the check must refuse. Half the range also leaves room
    // to add an entry's size without wrapping round.
    archive.setFreeSpaceReserve(std::numeric_limits<std::uint64_t>::max() / 2);
    EXPECT_EQ(failureOf([&] { archive.extractEntry("zared4.sql", extracted); }), ZipFailure::DiskFull);
    EXPECT_FALSE(fs::exists(extracted));

    struct Shouting : ZipEntryFilter {
        void take(std::string_view bytes, std::string& out) override {
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values. In the C locale the bytes of multi-byte letters stay as they are, so "Đơn
            // vị" becomes "ĐơN Vị".
            for (char c : bytes)
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Text added here must land after the last of the entry's bytes, even though the entry has
        // ended.
        void finish(std::string& out) override { out += "-- HẾT\n"; }
    } shouting;
    // Without the normal reserve this extraction would stop with DiskFull as the one above did.
    archive.setFreeSpaceReserve(ZipArchive::kFreeSpaceReserve);
    archive.extractEntry("zared4.sql", extracted, &shouting);
    EXPECT_EQ(readFile(extracted), "INSERT INTO KVETH.DMDV VALUES ('ĐơN Vị: \"A\"', 1.25);\n-- HẾT\n");
}

TEST_F(ZipArchiveTest, WritesNothingUntilCommitted) {
    std::string path = folder.file("new.zip");
    {
        // The inner scope destroys the archive without a commit, which must leave no file behind.
        auto archive = ZipArchive::create(path);
        archive.addData("a.txt", "a");
    }
    EXPECT_FALSE(fs::exists(path));

    writeFile(path, "cũ");
    auto archive = ZipArchive::create(path);
    archive.addData("a.txt", "mới");
    // Until the commit, a file already at the path keeps its old content.
    EXPECT_EQ(readFile(path), "cũ");
    archive.commit();
    EXPECT_EQ(ZipArchive::openForReading(path).readEntry("a.txt"), "mới");
}

TEST(ZipEntryPath, KeepsEntriesInsideTheFolder) {
    struct Case {
        std::string entry;
        std::string expected; // empty: refused
    };
    // Backslashes count as separators, so "REPORTS\\b02.fr3" lands in the REPORTS folder and
    // "..\\..\\x" is refused like its slash form. "." and empty parts drop out: "./a//b.txt" gives
    // /data/a/b.txt. Absolute names, names that climb out and names with nothing left, such as
    // "./", are refused.
    const std::vector<Case> cases = {
        {"zared4.sql", "/data/zared4.sql"},
        {"REPORTS/b01.fr3", "/data/REPORTS/b01.fr3"},
        {"REPORTS\\b02.fr3", "/data/REPORTS/b02.fr3"},
        {"./a//b.txt", "/data/a/b.txt"},
        {"../zared4", ""},
        {"REPORTS/../../etc/passwd", ""},
        {"..\\..\\x", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {"./", ""},
    };
    for (const auto& c : cases) {
        if (c.expected.empty()) {
            EXPECT_THROW(ZipArchive::safeEntryPath("/data", c.entry), ZipError) << c.entry;
        } else {
            EXPECT_EQ(ZipArchive::safeEntryPath("/data", c.entry).string(), c.expected) << c.entry;
        }
    }
}
