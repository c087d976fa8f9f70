// A reply its reader does not take waits on the server without holding a thread: the handler finishes, other
// clients are served meanwhile, and the reader gets every byte when at last he reads. A reader who takes
// nothing for too long is cut; one who takes slowly but steadily is not.
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

constexpr auto kLong = 60s;

// Byte `at` of frame `frame` of a reply: each frame tells its place, so a frame lost or out of order shows.
char patternByte(std::size_t frame, std::size_t at) {
    return static_cast<char>((frame * 7 + at) % 251);
}

// Answers QUERY "<n>" with n frames of ReplyStream::kFrameSize bytes each; counts the handlers that finished.
class StreamingServer {
public:
    explicit StreamingServer(WireServerOptions options) : server_(withKey(std::move(options)), handler()) {
        server_.setLogCallback([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            logs_.push_back(line);
        });
        server_.start();
    }

    std::uint16_t port() const { return server_.port(); }
    bool logMentions(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const std::string& line : logs_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::atomic<int> handlersDone{0};

private:
    static WireServerOptions withKey(WireServerOptions options) {
        options.passPhrase = WireTestServer::kPassPhrase;
        return options;
    }

    WireServer::StreamHandler handler() {
        return [this](ConnectionContext&, const Frame& request, ReplyStream& reply) {
            if (request.op == WireOp::Query) {
                const std::size_t frames = std::stoul(request.payload);
                std::string piece(ReplyStream::kFrameSize, '\0');
                for (std::size_t frame = 0; frame < frames; ++frame) {
                    for (std::size_t at = 0; at < piece.size(); ++at)
                        piece[at] = patternByte(frame, at);
                    reply.out().writeRaw(piece.data(), piece.size());
                    reply.flushIfFull();
                }
                handlersDone.fetch_add(1);
            } else {
                reply.out().writeRaw(request.payload.data(), request.payload.size());
            }
        };
    }

    WireServer server_;
    std::mutex mutex_;
    std::vector<std::string> logs_;
};

// Asks for a reply of `frames` frames and reads nothing yet.
std::unique_ptr<TlsChannel> askAndStall(std::uint16_t port, std::size_t frames) {
    auto channel = WireTestServer::channelFrom(1, port);
    channel->sendEncoded(FrameCodec().encode(Frame{WireOp::Query, 0, 1, std::to_string(frames)}),
                         std::chrono::steady_clock::now() + kLong);
    return channel;
}

// Reads the reply of askAndStall (its frames, each followed by more, then an empty last one), pausing `pause`
// after each frame; empty when it is whole and right, otherwise what was wrong.
std::string readReply(TlsChannel& channel, std::size_t frames, std::chrono::milliseconds pause = 0ms) {
    const FrameCodec codec;
    for (std::size_t frame = 0; frame <= frames; ++frame) {
        const auto reply = channel.receiveFrame(codec, std::chrono::steady_clock::now() + kLong);
        if (!reply)
            return "closed before frame " + std::to_string(frame);
        const bool last = frame == frames;
        if (reply->payload.size() != (last ? 0 : ReplyStream::kFrameSize) || reply->hasMore() == last)
            return "frame " + std::to_string(frame) + " has the wrong size or flags";
        for (std::size_t at = 0; at < reply->payload.size(); ++at)
            if (reply->payload[at] != patternByte(frame, at))
                return "frame " + std::to_string(frame) + " differs at byte " + std::to_string(at);
        std::this_thread::sleep_for(pause);
    }
    return {};
}

bool closedByServer(TlsChannel& channel) {
    const auto deadline = std::chrono::steady_clock::now() + kLong;
    try {
        while (channel.receiveFrame(FrameCodec(), deadline)) {
        }
        return true;
    } catch (const WireError& error) {
        return error.kind() == WireError::Kind::Disconnected;
    }
}

} // namespace

TEST(StalledReaderTest, RepliesNobodyTakesHoldNoThreadAndArriveWholeWhenReadAtLast) {
    WireServerOptions options;
    options.workerCount = 2;
    options.replyStallTimeout = 10min; // never cut here
    options.replyMemory = 512 * 1024;
    StreamingServer server(options);

    // Far more than the sockets can hold, from more readers than the server has threads and stand-ins.
    constexpr std::size_t kFrames = 64;
    constexpr int kReaders = 6;
    std::vector<std::unique_ptr<TlsChannel>> stalled;
    for (int i = 0; i < kReaders; ++i)
        stalled.push_back(askAndStall(server.port(), kFrames));
    EXPECT_TRUE(WireTestServer::eventually([&] { return server.handlersDone == kReaders; }))
        << "the handlers wait for their readers";

    WireClient fresh;
    fresh.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, kLong);
    EXPECT_EQ(fresh.call(WireOp::Ping, "còn phục vụ", kLong), "còn phục vụ");

    for (auto& channel : stalled)
        EXPECT_EQ(readReply(*channel, kFrames), "");
    // The connection serves its next request as before.
    stalled.front()->sendEncoded(FrameCodec().encode(Frame{WireOp::Ping, 0, 2, "tiếp"}),
                                 std::chrono::steady_clock::now() + kLong);
    const auto next = stalled.front()->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + kLong);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->payload, "tiếp");
}

TEST(StalledReaderTest, AReaderWhoTakesNothingIsCutOneWhoTakesSlowlyIsNot) {
    WireServerOptions options;
    options.replyStallTimeout = 5s;
    StreamingServer server(options);

    auto stalled = askAndStall(server.port(), 64);
    // A frame each tenth of a second: the whole reply takes twice the stall time-out and more.
    constexpr std::size_t kFrames = 120;
    auto slow = askAndStall(server.port(), kFrames);
    const auto start = std::chrono::steady_clock::now();
    auto slowRead = std::async(std::launch::async, [&] { return readReply(*slow, kFrames, 100ms); });

    // Reading would be taking: the log tells first, then what the socket held ends in the close.
    EXPECT_TRUE(WireTestServer::eventually([&] { return server.logMentions("không nhận kết quả"); }));
    EXPECT_TRUE(closedByServer(*stalled));
    EXPECT_EQ(slowRead.get(), "");
    EXPECT_GT(std::chrono::steady_clock::now() - start, options.replyStallTimeout);
}
