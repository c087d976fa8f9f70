/*
 * Sends frames whose claimed size far exceeds what they carry, first straight to the codec and
 * then over TLS to a running server. Refusal must come before memory is set aside for the claim,
 * which the memory checks at the end of both tests watch. Honest frames are tried as well, so that
 * the limits do not shut out normal use.
 */
#include "framecodec.h"
#include "processmemory.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireclient.h"
#include "wireerror.h"
#include "wirekey.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Lowest byte first: 7 in eight bytes is 07 followed by seven zeros.
void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 52-byte compressed frame whose payload claims `claimed` bytes.
std::string compressedBomb(std::uint32_t claimed) {
    const std::string block(32, '\x1f');
    std::string frame;
    // The length covers the whole frame: 16 bytes of header, 4 of claimed size and 32 of block
    // make 52. It is honest; only the claimed size lies.
    putLe(frame, FrameCodec::kHeaderSize + 4 + block.size(), 4);
    putLe(frame, static_cast<std::uint16_t>(WireOp::Ping), 2);
    putLe(frame, FrameFlag::Compressed, 2);
    putLe(frame, 7, 8);
    putLe(frame, claimed, 4);
    return frame + block;
}

} // namespace

TEST(MemoryBombTest, FramesThatClaimMoreThanTheyCanHoldAreRefusedBeforeAllocating) {
    const FrameCodec codec;
    struct Case {
        std::uint32_t claimed;
        std::size_t limit;
        WireError::Kind kind;
    } cases[] = {
        {256u << 20, SIZE_MAX,
         WireError::Kind::Protocol}, // within the cap, but no 32-byte block unpacks so far
        {1u << 20, SIZE_MAX, WireError::Kind::Protocol},
        {64u << 10, 16u << 10, WireError::Kind::TooLarge}, // over the cap of a peer without a session
    };
    // The claim follows the header, and 52 bytes fit either limit, so the header passes and
    // decodeBody has to refuse. Even 1 MiB from 32 bytes would be a ratio of 32768 to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        try {
            const std::string bytes = compressedBomb(c.claimed);
            auto header =
                codec.decodeHeader(std::string_view(bytes).substr(0, FrameCodec::kHeaderSize), c.limit);
            codec.decodeBody(header, bytes.substr(FrameCodec::kHeaderSize), c.limit);
            FAIL() << "accepted";
        } catch (const WireError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
    // A genuinely well-compressed payload still goes through.
    const std::string zeros(4u << 20, '\0');
    EXPECT_EQ(codec.decode(codec.encode(Frame{WireOp::Ping, 0, 1, zeros})).payload, zeros);

    // Large frames are for logged-on peers only.
    std::string noise;
    // The top byte is kept because the low bits of such a generator repeat in short cycles. The
    // noise must not compress, or the frame could drop below the 16 KiB limit tested next.
    for (std::uint32_t x = 1; noise.size() < 20000;)
        noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
    const std::string big = codec.encode(Frame{WireOp::Ping, 0, 1, noise});
    EXPECT_THROW(codec.decodeHeader(std::string_view(big).substr(0, FrameCodec::kHeaderSize), 16u << 10),
                 WireError);
    // A buffer filled to the claimed 256 MiB would break this bound.
    EXPECT_LT(peakMemoryMiB(), 100);
}

TEST(MemoryBombTest, TheServerStaysSmallWhileStrangersSendBombs) {
    WireTestServer server;
    // The right pass phrase lets the handshake succeed, so the frames get as far as the frame
    // checks. The raw channel is used because it can send hand-made bytes.
    TlsContext context(TlsContext::Role::Client, WireKey::fromPassPhrase(WireTestServer::kPassPhrase));
    for (int i = 0; i < 24; ++i) {
        auto channel =
            TlsChannel::connect("127.0.0.1", server.port(), context, std::chrono::steady_clock::now() + 30s);
        try {
            channel->sendEncoded(compressedBomb(256u << 20), std::chrono::steady_clock::now() + 30s);
            // Waits for the server's reaction before the next round; an error here or in the send
            // is equally acceptable.
            channel->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + 30s);
        } catch (const WireError&) {
        }
    }
    // A plain frame claiming the whole cap before log-on is cut off at the header.
    auto channel =
        TlsChannel::connect("127.0.0.1", server.port(), context, std::chrono::steady_clock::now() + 30s);
    std::string header;
    putLe(header, FrameCodec::kDefaultMaxFrameSize, 4);
    putLe(header, static_cast<std::uint16_t>(WireOp::Ping), 2);
    putLe(header, 0, 2);
    putLe(header, 8, 8);
    // Just 64 KiB of the announced body is sent, so the server cannot wait for a complete frame
    // before it decides.
    EXPECT_THROW(
        {
            channel->sendEncoded(header + std::string(64u << 10, 'x'),
                                 std::chrono::steady_clock::now() + 30s);
            channel->receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + 30s);
        },
        WireError); // the server hangs up, during the send or before the reply

    // An ordinary client must still be served after the 25 bad connections.
    WireClient fresh;
    fresh.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, 30s);
    EXPECT_EQ(fresh.call(WireOp::Ping, "vẫn phục vụ", 30s), "vẫn phục vụ");
    EXPECT_LT(peakMemoryMiB(), 100);
}
