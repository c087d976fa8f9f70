#include "tlschannel.h"
#include "tlscontext.h"
#include "wireerror.h"
#include "wirekey.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// Both ends of one handshake over a socket pair; the error text of the end that failed, "" when both agree.
std::string handshake(const TlsContext& server, const TlsContext& client) {
    int sockets[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    auto serverEnd = TlsChannel::fromAccepted(sockets[0], server);
    auto clientEnd = TlsChannel::fromAccepted(sockets[1], client);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto serverSide = std::async(std::launch::async, [&]() -> std::string {
        try {
            serverEnd->handshake(deadline);
            return {};
        } catch (const WireError& e) {
            return e.what();
        }
    });
    std::string clientError;
    try {
        clientEnd->handshake(deadline);
    } catch (const WireError& e) {
        clientError = e.what();
        serverEnd->shutdownSocket();
    }
    std::string serverError = serverSide.get();
    return clientError.empty() ? serverError : clientError;
}

} // namespace

TEST(TlsContextTest, TheKeyStillOpensHandshakesLongAfterStartUp) {
    const WireKey key = WireKey::fromPassPhrase("khóa");
    // Contexts built `age` seconds ago (a server up for minutes or days): each handshake's key session must
    // be as new as the handshake, not as old as the context.
    for (std::time_t age : {std::time_t{0}, std::time_t{301}, std::time_t{3 * 24 * 3600}}) {
        SCOPED_TRACE(age);
        auto startedAgo = std::make_shared<std::time_t>(age);
        TlsContext::Clock clock = [startedAgo] { return std::time(nullptr) - *startedAgo; };
        TlsContext server(TlsContext::Role::Server, key, clock);
        TlsContext client(TlsContext::Role::Client, key, clock);
        *startedAgo = 0;
        EXPECT_EQ(handshake(server, client), "");
        EXPECT_EQ(handshake(server, client), "");
    }
}
