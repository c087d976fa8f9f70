#pragma once

#include "tlschannel.h"
#include "tlscontext.h"
#include "wirekey.h"
#include "wireserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A server on a free loopback port with a handler made for the wire tests:
// Ping echoes; Query sleeps the milliseconds in its payload; Call throws the payload;
// Logon keeps the payload as the connection's session and Hello returns it;
// Resolve answers with as many bytes as its payload says.
class WireTestServer {
public:
    static constexpr const char* kPassPhrase = "Khóa thử nghiệm";

    explicit WireTestServer(WireServerOptions options = {})
        : server_(withDefaults(std::move(options)), handler()) {
        server_.setLogCallback([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            logs_.push_back(line);
        });
        server_.setCloseCallback([this](ConnectionContext& context) {
            if (context.session)
                closedSessions.fetch_add(1);
            closed.fetch_add(1);
        });
        server_.start();
    }

    WireServer& server() { return server_; }
    std::uint16_t port() const { return server_.port(); }

    std::vector<std::string> logs() {
        std::lock_guard lock(mutex_);
        return logs_;
    }

    // Polls a condition the server's threads make true, for up to a minute: a busy machine may be slow to.
    template <typename Condition> static bool eventually(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    // A TCP connection to the server from the loopback address 127.0.0.<last> that sends nothing.
    static int socketFrom(int last, std::uint16_t port) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7f000000u | static_cast<std::uint32_t>(last));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(socket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
            throw std::runtime_error("no connection from 127.0.0." + std::to_string(last));
        return socket;
    }

    // A key holder's connection from 127.0.0.<last>, its handshake done.
    static std::unique_ptr<TlsChannel> channelFrom(int last, std::uint16_t port) {
        static const TlsContext client(TlsContext::Role::Client, WireKey::fromPassPhrase(kPassPhrase));
        // The channel takes the socket as the client's end: the context's role decides.
        auto channel = TlsChannel::fromAccepted(socketFrom(last, port), client);
        channel->handshake(std::chrono::steady_clock::now() + std::chrono::minutes(1));
        return channel;
    }

    std::atomic<int> slowStarted{0};
    std::atomic<int> closed{0};
    std::atomic<int> closedSessions{0};

private:
    static WireServerOptions withDefaults(WireServerOptions options) {
        options.passPhrase = kPassPhrase;
        return options;
    }

    WireServer::Handler handler() {
        return [this](ConnectionContext& context, const Frame& request) {
            switch (request.op) {
            case WireOp::Query:
                slowStarted.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.payload)));
                return Frame::reply(request, "xong");
            case WireOp::Call:
                throw std::runtime_error(request.payload);
            case WireOp::Logon:
                context.session = std::make_shared<std::string>(request.payload);
                return Frame::reply(request, "");
            case WireOp::Hello:
                return Frame::reply(
                    request, context.session ? *std::static_pointer_cast<std::string>(context.session) : "");
            case WireOp::Resolve:
                return Frame::reply(request, std::string(std::stoul(request.payload), 'r'));
            default:
                return Frame::reply(request, request.payload);
            }
        };
    }

    // The log outlives the server, whose threads write to it until it has stopped.
    std::mutex mutex_;
    std::vector<std::string> logs_;
    WireServer server_;
};
