/*
 * Exercises the update from the setting that names the servers to the files in the program folder.
 * The checker tries its bases, reads the published version, downloads the package and verifies its
 * signature; the installer then unpacks it over the program folder. Most tests use a fresh
 * temporary program folder and a loopback server, and prove that nothing happened by comparing the
 * folder with a snapshot taken at set-up. Failed means that something could not be fetched,
 * Refused that it was rejected. The installer reports by throwing, the checker by its result.
 */
#include "packagesignature.h"
#include "connectionplan.h"
#include "rtftext.h"
#include "updatechecker.h"
#include "updatefixture.h"
#include "updateinstaller.h"

#include <gtest/gtest.h>

#include <sodium.h>

using namespace updatefixture;

namespace {

// Stands in for the random draw that the checker uses to pick its starting base. With 0 it starts
// at the first one in the list, which the tests on switching bases rely on.
UpdateChecker::Draw fixedDraw(std::int64_t value) {
    return [value] { return value; };
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A program folder with an installed release, a signed newer package on a loopback server, and the checker
// that fetches it. Each test changes what it needs.
class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        program = scratch.path() / "zared4";
        writeFile(program / "zared4", "old program");
        writeFile(program / "REPORTS/B01.fr3", "old report");
        writeFile(program / "server.txt", "SERVERIP:10.0.0.1");
        fs::permissions(program / "zared4", fs::perms(0755));
        // Taken after all files and permissions are in place, because later comparisons expect
        // exactly this state. A test that alters the folder itself must take the snapshot again.
        installed = snapshot(program);
        package = makeZip(scratch.path(), {{"zared4", "new program", S_IFREG | 0755},
                                           {"REPORTS/", "", S_IFDIR | 0755},
                                           {"REPORTS/B01.fr3", "new report"},
                                           {"REPORTS/B02.fr3", "added report"}});
    }

    // The callback captures the fixture, so a checker must not outlive the test. Lines from
    // several checkers in one test add up in the same list.
    UpdateChecker checker(std::vector<std::string> bases) {
        return UpdateChecker(std::move(bases), fixedDraw(0),
                             [this](const std::string& line) { lines.push_back(line); });
    }

    // Fetches and verifies the package as the update does, then installs it when it passed.
    UpdateChecker::Result update(UpdateChecker& from, const std::string& publicKey) {
        // Lies beside the program folder and not in it, so a download left behind cannot disturb
        // the snapshot comparison.
        const fs::path download = scratch.path() / "download.zip";
        UpdateChecker::Result result = from.fetchVerifiedPackage(publicKey, download);
        if (result.ok())
            UpdateInstaller(program).install(download);
        return result;
    }

    TempFolder scratch;
    fs::path program;
    std::map<std::string, std::string> installed;
    std::string package;
    KeyPair maker;
    PublishedRelease release;
    std::vector<std::string> lines;
};

TEST(UpdateBases, SettingEntriesBecomeBaseAddresses) {
    struct Case {
        std::string setting;
        std::vector<std::string> bases;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {" , ", {}},
        {"update1.example.vn", {"http://update1.example.vn:82/UPDATE/"}},
        {"10.1.2.3:8080, update2.example.vn",
         {"http://10.1.2.3:8080/UPDATE/", "http://update2.example.vn:82/UPDATE/"}},
        {"https://cdn.example.vn/zared4", {"https://cdn.example.vn/zared4/"}},
        {"host/UPDATE", {"http://host/UPDATE/"}},
        {"ftp://old.example.vn/UPDATE/, file:///etc/, HTTP://ok/", {"HTTP://ok/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionPlan::UpdateBases(c.setting), c.bases) << c.setting;
}

TEST(UpdateVersion, PublishedVersionIsNewerOnlyWhenGreater) {
    struct Case {
        std::string published, running;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"12.0.0.18", "12.0.0.18", false}, {"12.0.0.19", "12.0.0.18", true}, {"12.0.0.9", "12.0.0.10", false},
        {"1.0.1", "1.0.0", true},          {"4.0", "4.0.0.0", false},        {"10.0.0.0", "9.9.9.9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateChecker::isNewer(c.published, c.running), c.newer)
            << c.published << " vs " << c.running;
}

TEST_F(SelfUpdate, ReadsThePublishedVersionFromTheFirstLine) {
    // The byte order mark, the blanks, the carriage return and the second line must all be gone
    // from the result, or comparing it with the running version would go wrong.
    release.publish("\xEF\xBB\xBF 12.0.0.19 \r\nghi chú", package, maker.sign(package));
    UpdateChecker from = checker({release.server.base()});
    std::string version;
    ASSERT_TRUE(from.fetchPublishedVersion(version).ok());
    EXPECT_EQ(version, "12.0.0.19");
}

TEST_F(SelfUpdate, RefusesAVersionFileThatHoldsNoVersion) {
    // Covers an error page in place of the version, an empty file, an empty part, a fifth part and
    // a trailing dot. The output string must stay empty, so a caller cannot pick up half a
    // version.
    for (const std::string text : {"<html>Not found</html>", "", "12..0", "1.2.3.4.5", "12.0.0.18."}) {
        release.server.serve("/UPDATE/KVETH12.TXT", text);
        UpdateChecker from = checker({release.server.base()});
        std::string version;
        EXPECT_EQ(from.fetchPublishedVersion(version).status, UpdateChecker::Status::Refused) << text;
        EXPECT_TRUE(version.empty());
    }
}

TEST_F(SelfUpdate, UnreachableBasesAreReportedWithoutThrowing) {
    UpdateChecker from = checker({LoopbackHttpServer::closedBase(), LoopbackHttpServer::closedBase()});
    std::string version;
    const UpdateChecker::Result result = from.fetchPublishedVersion(version);
    EXPECT_EQ(result.status, UpdateChecker::Status::Failed);
    EXPECT_TRUE(contains(result.message, "không kết nối được máy chủ")) << result.message;
    EXPECT_EQ(lines.size(), 2u); // one line for each base tried
    EXPECT_FALSE(HttpFetcher::isReachable(LoopbackHttpServer::closedBase()));
}

TEST_F(SelfUpdate, NoConfiguredBaseIsAFailureWithAReason) {
    UpdateChecker from = checker({});
    std::string notes;
    const UpdateChecker::Result result = from.fetchReleaseNotes(notes);
    EXPECT_EQ(result.status, UpdateChecker::Status::Failed);
    // The message must name the setting to be filled in, as there is no address to report.
    EXPECT_TRUE(contains(result.message, "update.base"));
}

TEST_F(SelfUpdate, FailingBaseSwitchesToTheOtherAndStaysThere) {
    release.publish("12.0.0.19", package, maker.sign(package));
    const std::string closed = LoopbackHttpServer::closedBase();
    UpdateChecker from = checker({closed, release.server.base()});
    EXPECT_EQ(from.currentBase(), closed);
    std::string version;
    ASSERT_TRUE(from.fetchPublishedVersion(version).ok());
    // The base that answered becomes the current one and is remembered by the checker. The release
    // notes fetched next start there, so the closed base adds no second line to the log.
    EXPECT_EQ(from.currentBase(), release.server.base());
    EXPECT_EQ(lines.size(), 1u);
    std::string notes;
    ASSERT_TRUE(from.fetchReleaseNotes(notes).ok());
    EXPECT_EQ(lines.size(), 1u) << "the notes came from the second base at once";
    EXPECT_TRUE(HttpFetcher::isReachable(release.server.base() + "KVETH12.TXT"));
}

TEST_F(SelfUpdate, EqualBasesAreTriedTwiceWithoutLooping) {
    // Both entries use this one string, so the addresses are certain to be equal. Giving up must
    // depend on the number of attempts, because comparing the next base with the failed one would
    // not tell them apart.
    const std::string closed = LoopbackHttpServer::closedBase();
    UpdateChecker from = checker({closed, closed});
    std::string version;
    EXPECT_EQ(from.fetchPublishedVersion(version).status, UpdateChecker::Status::Failed);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SelfUpdate, ServerErrorIsReportedAsAFailedDownload) {
    // Nothing is published in this test, so the server is reachable but has no notes to give. Two
    // lines are expected even with a single base.
    UpdateChecker from = checker({release.server.base()});
    std::string notes;
    EXPECT_EQ(from.fetchReleaseNotes(notes).status, UpdateChecker::Status::Failed);
    ASSERT_EQ(lines.size(), 2u);
    // Compared letter for letter, spelling included, so the log text and this line must change
    // together.
    EXPECT_EQ(lines[0], "Dowwnload file: " + release.server.base() + "KVETHNEW12.RTF bị lỗi");
}

TEST_F(SelfUpdate, SignedNewerPackageIsInstalled) {
    release.publish("12.0.0.19", package, maker.sign(package));
    UpdateChecker from = checker({release.server.base()});
    // The check on empty is needed because back() on an empty vector is undefined.
    ASSERT_TRUE(update(from, maker.publicKeyBase64()).ok()) << (lines.empty() ? "" : lines.back());

    EXPECT_EQ(readFile(program / "zared4"), "new program");
    EXPECT_EQ(readFile(program / "REPORTS/B01.fr3"), "new report");
    EXPECT_EQ(readFile(program / "REPORTS/B02.fr3"), "added report");
    EXPECT_EQ(readFile(program / "server.txt"), "SERVERIP:10.0.0.1") << "files the package lacks stay";
    EXPECT_EQ(fs::status(program / "zared4").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // The package gives execute permission to zared4 alone. The installer must carry over the mode
    // of each entry and not mark whatever it unpacks as executable.
    EXPECT_EQ(fs::status(program / "REPORTS/B02.fr3").permissions() & fs::perms::owner_exec, fs::perms::none);
    // rfind with position 0 can match only at the start, so it returns 0 exactly when the name
    // begins with ".update-". None may remain after a successful install.
    for (const auto& entry : fs::directory_iterator(program))
        EXPECT_NE(entry.path().filename().string().rfind(".update-", 0), 0u) << entry.path();
}

TEST_F(SelfUpdate, SignatureAsHexTextAndKeyAsHexAreAccepted) {
    // The signature has 64 bytes, which makes 128 hex digits. sodium_bin2hex also writes a closing
    // zero, hence the extra place, and pop_back removes that zero before the text is served.
    std::string hex(crypto_sign_BYTES * 2 + 1, '\0');
    const std::string signature = maker.sign(package);
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(signature.data()),
                   signature.size());
    hex.pop_back();
    release.publish("12.0.0.19", package, hex + "\n");
    UpdateChecker from = checker({release.server.base()});
    EXPECT_TRUE(update(from, maker.publicKeyHex()).ok());
    EXPECT_EQ(readFile(program / "zared4"), "new program");
}

TEST_F(SelfUpdate, PackageFailingTheCheckIsRefusedAndNothingChanges) {
    std::string tampered = package;
    // Flips one bit in the middle, so the length stays the same and only the signature can reveal
    // the change.
    tampered[tampered.size() / 2] ^= 0x01;
    const KeyPair stranger;
    struct Case {
        std::string what, served, signature, publicKey;
    };
    // Each row breaks one link: the content, the signing key, the form of the signature, the
    // content it was made for, or the configured key. In the "older package" row the signature is
    // genuine and made with the right key, but over other bytes.
    const std::vector<Case> cases = {
        {"tampered package", tampered, maker.sign(package), maker.publicKeyBase64()},
        {"signed by another key", package, stranger.sign(package), maker.publicKeyBase64()},
        {"signature that is no signature", package, "not a signature", maker.publicKeyBase64()},
        {"empty signature", package, "", maker.publicKeyBase64()},
        {"signature of an older package", package, maker.sign(package + "x"), maker.publicKeyBase64()},
        {"no key in the settings", package, maker.sign(package), ""},
        {"malformed key", package, maker.sign(package), "abc"},
    };
    for (const Case& c : cases) {
        release.publish("12.0.0.19", c.served, c.signature);
        UpdateChecker from = checker({release.server.base()});
        const UpdateChecker::Result result = update(from, c.publicKey);
        EXPECT_EQ(result.status, UpdateChecker::Status::Refused) << c.what;
        EXPECT_FALSE(result.message.empty()) << c.what;
        EXPECT_EQ(snapshot(program), installed) << c.what;
        EXPECT_FALSE(fs::exists(scratch.path() / "download.zip"))
            << c.what << ": the refused package is removed";
    }
}

TEST_F(SelfUpdate, MissingKeyIsFoundBeforeDownloading) {
    release.publish("12.0.0.19", package, maker.sign(package));
    UpdateChecker from = checker({release.server.base()});
    // A blank key counts as no key. The empty request list shows that it is looked at before the
    // first byte is asked for.
    EXPECT_EQ(update(from, " ").status, UpdateChecker::Status::Refused);
    EXPECT_TRUE(release.server.requests().empty());
}

TEST_F(SelfUpdate, TruncatedDownloadIsRefused) {
    release.publish("12.0.0.19", package, maker.sign(package));
    // Replaces the reply set by publish, so it must come after it. Only half of the package is
    // sent; the result is Failed and not Refused, because the transfer itself is found incomplete.
    release.server.serve("/UPDATE/KVETH12A.ZIP", LoopbackHttpServer::Reply{package, 200, package.size() / 2});
    UpdateChecker from = checker({release.server.base()});
    const UpdateChecker::Result result = update(from, maker.publicKeyBase64());
    EXPECT_EQ(result.status, UpdateChecker::Status::Failed);
    EXPECT_TRUE(contains(result.message, "bị cắt ngang")) << result.message;
    EXPECT_EQ(snapshot(program), installed);
}

TEST_F(SelfUpdate, MissingSignatureRefusesThePackage) {
    release.publish("12.0.0.19", package, maker.sign(package));
    // Only the signature is missing; the package itself can still be downloaded in full, and that
    // must not be enough to install it.
    release.server.serve("/UPDATE/KVETH12A.ZIP.sig", LoopbackHttpServer::Reply{"", 404});
    UpdateChecker from = checker({release.server.base()});
    EXPECT_FALSE(update(from, maker.publicKeyBase64()).ok());
    EXPECT_EQ(snapshot(program), installed);
}

// Packages the maker might sign by mistake, or an attacker might get signed: the installer refuses them
// whole, before the program folder is touched.
TEST_F(SelfUpdate, InstallerRefusesDangerousEntries) {
    struct Case {
        std::string what;
        std::vector<ZipItem> items;
    };
    // Some rows put a harmless zared4 before the bad entry: if the installer wrote files as it
    // read them, the snapshot would show "new". Backslashes count as separators, "./zared4" is the
    // same file as "zared4", names starting with the installer's own staging prefix are refused,
    // and so is a package without any file.
    const std::vector<Case> cases = {
        {"parent folder", {{"zared4", "new"}, {"../evil.sh", "rm -rf"}}},
        {"deep parent folder", {{"REPORTS/../../evil.sh", "rm -rf"}}},
        {"absolute path", {{"/tmp/evil.sh", "rm -rf"}}},
        {"backslash parent", {{"..\\evil.sh", "rm -rf"}}},
        {"symbolic link", {{"zared4", "new"}, {"LOG", "/etc", S_IFLNK | 0777}}},
        {"device", {{"disk", "", S_IFBLK | 0600}}},
        {"staging name", {{".update-staging-x/zared4", "new"}}},
        {"duplicate", {{"zared4", "one"}, {"./zared4", "two"}}},
        {"only folders", {{"REPORTS/", "", S_IFDIR | 0755}}},
    };
    for (const Case& c : cases) {
        const fs::path file = scratch.path() / "bad.zip";
        // The file goes straight to the installer without a signature, because these rules must
        // hold on their own, even for a correctly signed package.
        writeFile(file, makeZip(scratch.path(), c.items));
        EXPECT_THROW(UpdateInstaller(program).install(file), UpdateError) << c.what;
        EXPECT_EQ(snapshot(program), installed) << c.what;
        // scratch is the parent of the program folder, so this is where "../evil.sh" would land.
        EXPECT_FALSE(fs::exists(scratch.path() / "evil.sh")) << c.what;
    }
    const fs::path notZip = scratch.path() / "notzip.zip";
    // Begins with the letters that open a zip file, so looking at the first two bytes would not be
    // enough to reject it.
    writeFile(notZip, "PK but not really");
    EXPECT_THROW(UpdateInstaller(program).install(notZip), UpdateError);
    EXPECT_EQ(snapshot(program), installed);
}

TEST_F(SelfUpdate, FailedSwapPutsEveryReplacedFileBack) {
    // "zared4" is replaced first; "server.txt/x" then cannot be placed, since server.txt is a file.
    const fs::path file = scratch.path() / "conflict.zip";
    // The entry names are acceptable in themselves; the conflict arises only with the installed
    // server.txt. Undoing the update means restoring the old B01 and zared4, and also removing
    // B09, which did not exist before.
    writeFile(file, makeZip(scratch.path(), {{"REPORTS/B01.fr3", "new report"},
                                             {"REPORTS/B09.fr3", "added"},
                                             {"zared4", "new program", S_IFREG | 0755},
                                             {"server.txt/x", "cannot be"}}));
    try {
        UpdateInstaller(program).install(file);
        // Reached only if install returns normally. FAIL records the failure and leaves the test.
        FAIL() << "the conflict must stop the update";
    } catch (const UpdateError& error) {
        EXPECT_TRUE(contains(error.what(), "server.txt")) << error.what();
    }
    EXPECT_EQ(snapshot(program), installed);
}

TEST_F(SelfUpdate, LinkInsideTheProgramFolderIsNotFollowed) {
    TempFolder elsewhere;
    fs::remove_all(program / "REPORTS");
    fs::create_directory_symlink(elsewhere.path(), program / "REPORTS");
    // Taken again because REPORTS is now a link and no longer the folder from set-up.
    installed = snapshot(program);
    const fs::path file = scratch.path() / "through-link.zip";
    writeFile(file, makeZip(scratch.path(), {{"REPORTS/B01.fr3", "new report"}}));
    EXPECT_THROW(UpdateInstaller(program).install(file), UpdateError);
    // An entry under REPORTS would end up here if the link were followed, outside the program
    // folder.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(snapshot(program), installed);
}

TEST(PackageSignatureKey, KeySettingMustBeA32ByteKey) {
    const KeyPair maker;
    EXPECT_NO_THROW(PackageSignature{maker.publicKeyBase64()});
    EXPECT_NO_THROW(PackageSignature{" " + maker.publicKeyHex() + "\n"});
    // "zz" keeps the length at 64 characters but is not hex, and the added "00" makes 33 bytes.
    // "abcd" is readable as hex or base64 but far too short. The vector type is spelled out
    // because the list mixes literals and strings.
    for (const std::string& bad : std::vector<std::string>{
             "", "   ", "abcd", "zz" + maker.publicKeyHex().substr(2), maker.publicKeyHex() + "00"})
        EXPECT_THROW(PackageSignature{bad}, std::invalid_argument) << bad;
}

TEST(RtfText, ReadableTextOfReleaseNotes) {
    struct Case {
        std::string rtf, text;
    };
    const std::vector<Case> cases = {
        {"Ghi chú thường", "Ghi chú thường"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Dòng 1\\par Dòng 2}",
         "Dòng 1\nDòng 2"},
        {"{\\rtf1\\uc1 Phi\\u234?n b\\u7843?n}", "Phiên bản"},
        {"{\\rtf1\\uc2 \\u272\\'3f\\'3fi}", "Đi"},
        {"{\\rtf1{\\*\\generator Msftedit;}{\\info{\\author X}}A\\tab B\\line C}", "A\tB\nC"},
        {"{\\rtf1 \\{x\\}\\\\ caf\\'e9}", "{x}\\ café"},
        {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt trang}}}", "trang"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"{\\rtf1 unterminated \\", "unterminated "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.rtf;
}

} // namespace
