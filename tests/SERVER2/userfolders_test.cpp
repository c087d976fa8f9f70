/*
 * Checks where a user's own files go and who may reach them: the runtime folder with the server's
 * socket, the private cluster's data folder, and the search grant that lets another account
 * through a closed folder. The paths follow from environment variables, so a test swaps those for
 * its own length and lets the destructor put them back. The permission test needs root, because it
 * forks children that take on another uid and hand back what stat told them.
 */
#include "privateclusteroptions.h"
#include "privatetempfolder.h"
#include "searchgrant.h"
#include "systemerrortext.h"
#include "userruntimefolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Restores an environment variable when the test ends.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string at once, because setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a bare pointer and read again in the destructor, so the name must outlive the
    // object; a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// stat(2) of `path` from a child process running as `uid`; its errno, 0 when it got through.
int statAs(uid_t uid, const std::string& path) {
    // The uid change must stay in a child, since a process that gave up root could not take it
    // back for the rest of the test.
    const pid_t child = ::fork();
    if (child == 0) {
        struct stat info {};
        // The group goes first: once setuid has dropped root, setgid would be refused. 255 marks a
        // failed switch.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        ::_exit(::stat(path.c_str(), &info) == 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(UserFolders, TheServerSocketLivesInTheUsersOwnRuntimeFolder) {
    PrivateTempFolder runtime;
    EnvironmentValue variable("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_EQ(UserRuntimeFolder::Path(), runtime.path() + "/zared4");
    EXPECT_EQ(UserRuntimeFolder::ServerSocket(),
              runtime.path() + "/zared4/appserver-" + std::to_string(::getpid()) + ".sock");
    UserRuntimeFolder::Prepare(UserRuntimeFolder::Path());
    struct stat info {};
    ASSERT_EQ(::stat(UserRuntimeFolder::Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder that others may enter is no place for the socket.
    ::chmod(UserRuntimeFolder::Path().c_str(), 0755);
    EXPECT_THROW(UserRuntimeFolder::Prepare(UserRuntimeFolder::Path()), std::runtime_error);
}

TEST(UserFolders, RootKeepsItsClusterInItsOwnFoldersNotTheServices) {
    EnvironmentValue data("XDG_DATA_HOME", "/root/.data");
    EXPECT_EQ(PrivateClusterOptions::defaultDataRoot(), "/root/.data/zared4");
    const PrivateClusterOptions single = PrivateClusterOptions::defaults();
    EXPECT_EQ(single.dataDir, "/root/.data/zared4/pgdata");
    EXPECT_FALSE(single.loopback) << "reached through its socket only, so each user keeps one on the port";
    EXPECT_EQ(SystemErrorText(EACCES), "không có quyền truy cập");
    EXPECT_EQ(SystemErrorText(std::make_error_code(std::errc::read_only_file_system)),
              "ổ đĩa chỉ cho phép đọc");
}

TEST(UserFolders, TheClustersAccountMayPassThroughRootsClosedFoldersAndNoMore) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can try the folders as another user";
    constexpr uid_t kNobody = 65534;
    PrivateTempFolder top;
    const fs::path closed = fs::path(top.path()) / "home";
    fs::create_directories(closed / "inside");
    ::chmod(top.path().c_str(), 0755);
    ::chmod(closed.c_str(), 0700);
    ::chmod((closed / "inside").c_str(), 0755);
    // The baseline: without search permission on the 0700 folder even the open folder inside it is
    // out of reach.
    EXPECT_EQ(statAs(kNobody, (closed / "inside").string()), EACCES);
    GrantSearchOnPath((closed / "inside").string(), kNobody);
    EXPECT_EQ(statAs(kNobody, (closed / "inside").string()), 0);
    // Passing through is all: the closed folder's list stays closed to it.
    struct stat info {};
    ASSERT_EQ(::stat(closed.c_str(), &info), 0);
    // The mask 0707 leaves out the group bits, so the grant may alter those, but the owner's and
    // the others' bits must still read 0700.
    EXPECT_EQ(info.st_mode & 0707, 0700u);
}
