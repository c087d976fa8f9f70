/*
 * Runs servers on Unix socket files instead of TCP ports and checks who can reach them and what
 * becomes of the files. A path as the bind address selects this mode, and clients pass the same
 * path with port 0. The folder is declared before the servers in each test, so it is destroyed
 * after them.
 */
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A private folder (0700) for the sockets of one test.
class SocketFolder {
public:
    SocketFolder() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char path[] = "/tmp/zared4-sockets-XXXXXX";
        if (!::mkdtemp(path))
            throw std::runtime_error("mkdtemp");
        path_ = path;
    }
    ~SocketFolder() {
        std::string command = "rm -rf '" + path_ + "'";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }
    std::string socket(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

WireServerOptions onSocket(const std::string& path) {
    WireServerOptions options;
    options.bindAddress = path;
    return options;
}

// connect(2) to `path` from a child process running as `uid`; its errno, 0 when it got through.
int connectAs(uid_t uid, const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The group changes first: once the user is no longer root, setgid would be refused. Exit
        // code 255 keeps a failed switch apart from the errno of connect.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy adds no terminator; the zeroed structure supplies it.
        path.copy(address.sun_path, path.size());
        ::_exit(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The errno travels as the exit code, which holds 8 bits; EACCES (13) fits. A child killed by
    // a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(LocalSocket, TwoServersOfOneMachineRunAtOnceEachOnItsOwnSocket) {
    SocketFolder folder;
    WireTestServer first(onSocket(folder.socket("first.sock")));
    WireTestServer second(onSocket(folder.socket("second.sock")));
    EXPECT_EQ(first.port(), 0);
    for (const auto& [server, name] : {std::pair{&first, "first.sock"}, std::pair{&second, "second.sock"}}) {
        WireClient client;
        client.connect(folder.socket(name), 0, WireTestServer::kPassPhrase, 30s);
        EXPECT_EQ(client.call(WireOp::Ping, name, 30s), name);
    }
    // The socket is its owner's alone, and goes with its server.
    struct stat info {};
    ASSERT_EQ(::stat(folder.socket("first.sock").c_str(), &info), 0);
    // The mask strips the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    first.server().stop();
    // Checked with no wait, so stop() must have removed the file by the time it returns.
    EXPECT_NE(::stat(folder.socket("first.sock").c_str(), &info), 0);
}

TEST(LocalSocket, ALeftOverSocketFileIsTakenOverAndAStrangerIsNotLetIn) {
    SocketFolder folder;
    const std::string path = folder.socket("appserver.sock");
    {
        // A copy that ended without closing its server leaves the file behind.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        // bind creates the file and close leaves it there, so a plain second bind to the path
        // would fail with EADDRINUSE.
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    WireTestServer server(onSocket(path));
    WireClient client;
    client.connect(path, 0, WireTestServer::kPassPhrase, 30s);
    EXPECT_EQ(client.call(WireOp::Ping, "ja", 30s), "ja");
    EXPECT_THROW(WireClient().connect(folder.socket("nobody.sock"), 0, WireTestServer::kPassPhrase, 30s),
                 WireError);

    // Changing the user in the child needs root; the checks above have already run by now.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can try the socket as another local user";
    constexpr uid_t kNobody = 65534;
    // Both the folder's 0700 and the socket's 0600 shut this user out, and either one gives
    // EACCES.
    EXPECT_EQ(connectAs(kNobody, path), EACCES);
}
