/*
 * Keeps idle and half-finished connections open against a wire server, and separately plays a
 * client that leaves its reply unread. WireAttack opens its peers on the caller's thread and then
 * starts a keeper thread, which alone touches the peers and the renewal count until stop() has
 * joined it. StalledReader works over one channel in a fixed order: log on, ask(), firstFrame(),
 * rows().
 */
#include "wireattack.h"

#include "framecodec.h"
#include "resultstream.h"
#include "wireerror.h"
#include "wirekey.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

std::string source(int i) {
    return "127.0.0." + std::to_string(2 + i / 16);
}

// True once the server has closed the socket (or said anything on it: these peers get nothing else).
bool closedByServer(int fd) {
    // The zero time-out makes this a check that never waits; poll() also reports errors and
    // hang-ups that were not asked for.
    pollfd entry{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0;
}

// A TCP connection from `source` (a loopback address) that sends nothing.
int silentSocket(const std::string& source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    // The port stays 0, so the system picks a free one for each socket.
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw WireError(WireError::Kind::Disconnected, "no silent socket from " + source);
    }
    return fd;
}

} // namespace

WireAttack::WireAttack(std::uint16_t port, const std::string& passPhrase)
    : port_(port), client_(TlsContext::Role::Client, WireKey::fromPassPhrase(passPhrase)),
      frame_(FrameCodec().encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')})) {
    for (int i = 0; i < kSilent; ++i)
        silent_.push_back(silentSocket(source(i), port_));
    for (int i = 0; i < kHalfFrames; ++i)
        halves_.push_back(halfFrame());
    // Started last, when both lists are filled, because the thread changes them without a lock. A
    // failed reopening ends that round early, and the peers after it wait for the next.
    keeper_ = std::thread([this] {
        while (!stopping_) {
            try {
                renew();
            } catch (const WireError&) {
                // a peer that could not be opened again is tried on the next round
            }
            std::this_thread::sleep_for(50ms);
        }
    });
}

WireAttack::~WireAttack() {
    // The keeper has to end first, or it could replace descriptors while they are being closed
    // here.
    stop();
    for (int fd : silent_)
        ::close(fd);
}

int WireAttack::stop() {
    // A second call finds nothing to join and returns the same count. renewed_ can be a plain int
    // because it is read only after the join.
    stopping_ = true;
    if (keeper_.joinable())
        keeper_.join();
    return renewed_;
}

std::unique_ptr<TlsChannel> WireAttack::halfFrame() {
    auto channel = TlsChannel::connect("127.0.0.1", port_, client_, std::chrono::steady_clock::now() + 60s);
    // Half of an otherwise complete Ping frame, so the server is left waiting for the rest on a
    // channel opened with the right key.
    channel->sendEncoded(frame_.substr(0, frame_.size() / 2), std::chrono::steady_clock::now() + 60s);
    return channel;
}

void WireAttack::renew() {
    for (int i = 0; i < kSilent; ++i)
        if (closedByServer(silent_[static_cast<std::size_t>(i)])) {
            ::close(silent_[static_cast<std::size_t>(i)]);
            silent_[static_cast<std::size_t>(i)] = silentSocket(source(i), port_);
            ++renewed_;
        }
    for (auto& half : halves_)
        if (closedByServer(half->socket())) {
            // The old channel is dropped only once the new one is open; if opening throws, it
            // stays in place and is not counted.
            half = halfFrame();
            ++renewed_;
        }
}

StalledReader::StalledReader(std::uint16_t port, const std::string& passPhrase, const std::string& unit,
                             const std::string& user, const std::string& password) {
    const TlsContext context(TlsContext::Role::Client, WireKey::fromPassPhrase(passPhrase));
    channel_ = TlsChannel::connect("127.0.0.1", port, context, std::chrono::steady_clock::now() + 60s);
    const auto logon =
        ServerMessages::toString(ServerMessages::encode(ServerMessages::LogonRequest{unit, user, password}));
    channel_->sendEncoded(FrameCodec().encode(Frame{WireOp::Logon, 0, 1, logon}),
                          std::chrono::steady_clock::now() + 60s);
    const auto reply = channel_->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + 60s);
    if (!reply || reply->isError())
        throw std::runtime_error("log-on refused: " + (reply ? reply->payload : std::string("(closed)")));
}

void StalledReader::ask(const ServerMessages::Statement& statement) {
    // A list of one statement, which is why rows() expects exactly one result.
    const auto request = ServerMessages::toString(ServerMessages::encode(std::vector{statement}));
    channel_->sendEncoded(FrameCodec().encode(Frame{WireOp::Query, 0, 2, request}),
                          std::chrono::steady_clock::now() + 60s);
}

std::string StalledReader::firstFrame() {
    const auto frame = channel_->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + 120s);
    if (!frame)
        return "(closed)";
    // Kept because rows() must feed this frame to its reader before those still on the channel.
    first_ = *frame;
    return frame->isError() ? frame->payload : "";
}

std::size_t StalledReader::rows() {
    ResultStreamReader reader;
    // A reply of three frames takes first_ and two receives; a reply of one frame receives nothing
    // more. Call it once per reply, as the frames read here are not kept.
    for (Frame frame = first_;;) {
        reader.feed(frame.payload);
        if (!frame.hasMore())
            break;
        auto next = channel_->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + 120s);
        if (!next || next->isError())
            throw std::runtime_error("the reply broke off");
        frame = std::move(*next);
    }
    const auto results = reader.finish();
    return results.size() == 1 && results[0] ? results[0]->rows.size() : 0;
}
