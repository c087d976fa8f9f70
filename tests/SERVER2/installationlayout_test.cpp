/*
 * Checks where a program looks for its shared data and how session times are read from the
 * settings. The layout cases build small folder trees on disk, because the answer depends on which
 * folders exist around the program. The settings cases use a configuration path inside such a
 * tree, so they touch no real installation.
 */
#include "installationlayout.h"
#include "installationsettings.h"
#include "serversetup.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed with everything in it when the object goes out of
// scope.
class TempTree {
public:
    TempTree() {
        // mkdtemp writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zared4-layoutXXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~TempTree() { fs::remove_all(root_); }
    fs::path make(const std::string& relative) const {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }
    void touch(const std::string& relative) const {
        fs::create_directories((root_ / relative).parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // when the call returns.
        std::ofstream(root_ / relative) << "x";
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

} // namespace

TEST(InstallationLayout, InstalledProgramsReadShareAProgramFolderWithItsOwnDbReadsItselfBuildsReadTheSource) {
    TempTree tree;
    tree.make("usr/bin");
    tree.make("usr/sbin");
    tree.make("usr/share/zared4/db");
    tree.make("opt/bin"); // a bin folder without shared data is not an installation
    tree.touch("portable/db/LOADORDER");
    tree.make("build/app");
    const fs::path source = tree.make("src");
    struct Case {
        std::string program;
        fs::path expected;
    };
    // usr/bin and usr/sbin both lead to the sibling usr/share/zared4. opt/bin has no such sibling
    // and falls back to the source, as build/app does, while portable has its db folder beside the
    // program and is its own root.
    const std::vector<Case> cases = {
        {"usr/bin", tree.root() / "usr/share/zared4"},
        {"usr/sbin", tree.root() / "usr/share/zared4"},
        {"opt/bin", source},
        {"portable", tree.root() / "portable"},
        {"build/app", source},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallationLayout::dataRootFor(tree.root() / c.program, source), c.expected) << c.program;
}

TEST(InstallationLayout, ThisBuildReadsTheSourceTreesDatabaseScripts) {
    EXPECT_TRUE(fs::exists(InstallationLayout::dataRoot() / "db" / "LOADORDER"));
    EXPECT_TRUE(fs::exists(InstallationLayout::dataRoot() / "REPORTS"));
}

TEST(ServerSetup, SessionTimesComeFromTheSettingsAndNonsenseIsRefusedByName) {
    TempTree tree;
    const std::string path = (tree.root() / "zared4.conf").string();
    InstallationSettings settings(path);
    const std::chrono::seconds fallback{60};
    EXPECT_EQ(ServerSetup::seconds(settings, ServerSetup::kSessionIdle, fallback), fallback);
    for (const auto& [text, expected] : std::vector<std::pair<std::string, long>>{{"900", 900}, {"1", 1}}) {
        settings.setValue(ServerSetup::kSessionIdle, text);
        EXPECT_EQ(ServerSetup::seconds(settings, ServerSetup::kSessionIdle, fallback).count(), expected);
    }
    // "10 phút" starts with a valid number and is still refused, so the whole text has to be one;
    // 0 is refused where 1 was accepted above.
    for (const std::string bad : {"0", "-5", "10 phút", "abc"}) {
        settings.setValue(ServerSetup::kSessionGrace, bad);
        try {
            ServerSetup::seconds(settings, ServerSetup::kSessionGrace, fallback);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(ServerSetup::kSessionGrace), std::string::npos);
        }
    }
}
