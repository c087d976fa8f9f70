/*
 * Makes four handshakes fail in different ways against one server and checks that the log names
 * the cause of each. The steps share that server and its growing log, so they must run in order,
 * each waiting for its own line before the next begins.
 */
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Plain TCP with no TLS on top; the caller closes the socket.
int rawSocket(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

} // namespace

TEST(HandshakeFailureTest, TheLogTellsAWrongKeyATimeOutAVanishedPeerAndAStrangerApart) {
    WireServerOptions options;
    // Waited out by the silent peer below; long enough that a loaded machine's handshakes are not cut.
    options.handshakeTimeout = 5s;
    WireTestServer server(options);
    // The count is cumulative: step three waits for three lines and reads the last. A failed wait
    // does not stop the test, hence the guard against calling back() on an empty list.
    auto lastLog = [&](std::size_t count) {
        EXPECT_TRUE(WireTestServer::eventually([&] { return server.logs().size() >= count; }));
        auto logs = server.logs();
        return logs.empty() ? std::string() : logs.back();
    };

    WireClient wrong;
    EXPECT_THROW(wrong.connect("127.0.0.1", server.port(), "khóa khác", 30s), WireError);
    EXPECT_NE(lastLog(1).find("khóa kết nối không khớp"), std::string::npos) << lastLog(1);

    int socket = rawSocket(server.port());
    ::close(socket);
    EXPECT_NE(lastLog(2).find("máy bên kia đã ngắt kết nối"), std::string::npos) << lastLog(2);

    // Stays open until its line is logged, so that it cannot pass for a peer that vanished.
    socket = rawSocket(server.port());
    const std::string http = "GET / HTTP/1.0\r\n\r\n";
    ::send(socket, http.data(), http.size(), MSG_NOSIGNAL);
    EXPECT_NE(lastLog(3).find("không dùng giao thức TLS của chương trình"), std::string::npos) << lastLog(3);
    ::close(socket);

    // Sends nothing and stays open, so only the 5 s timeout can end it.
    socket = rawSocket(server.port());
    EXPECT_NE(lastLog(4).find("hết thời gian chờ"), std::string::npos) << lastLog(4);
    ::close(socket);
}
