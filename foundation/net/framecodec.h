#pragma once

#include "frame.h"
#include "framelimits.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a reader keeps between frames, so that a reply of many frames allocates nothing per frame: the body
// as read, and the payload unpacked from a compressed one. Each grows to the largest frame once.
struct ReceiveBuffers {
    std::vector<char> body;
    std::vector<char> unpacked;
};

// Turns frames into bytes and back. Layout, little-endian: u32 total length (header included), u16 op, u16
// flags, u64 request id, then the payload. A payload above the compression threshold travels LZ4-compressed
// as u32 raw length + LZ4 block when that is smaller. Every length is checked against the size cap before
// anything is allocated; failures raise WireError (TooLarge or Protocol). Stateless after construction, so
// one codec may be shared between threads.
class FrameCodec {
public:
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kDefaultMaxFrameSize = 256u * 1024 * 1024;
    static constexpr std::size_t kCompressionThreshold = 1024;

    struct Header {
        std::uint32_t totalLength = 0;
        WireOp op = WireOp::Ping;
        std::uint16_t flags = 0;
        std::uint64_t requestId = 0;

        std::size_t bodySize() const { return totalLength - kHeaderSize; }
    };

    // maxFrameSize caps both the frame on the wire and the payload once decompressed.
    explicit FrameCodec(std::size_t maxFrameSize = kDefaultMaxFrameSize);

    std::size_t maxFrameSize() const { return maxFrameSize_; }

    std::string encode(const Frame& frame) const;
    // Seals a frame built in place: `frame` holds kHeaderSize bytes of room, then the payload. The header is
    // written into that room and the frame's bytes are returned: `frame`'s own, or `packed`'s (reused between
    // frames) when compressing them made them smaller, so a payload is copied once at most. Without `compress`
    // the payload goes as it is (a peer on the same machine gains nothing from it).
    std::string_view seal(std::span<std::uint8_t> frame, WireOp op, std::uint16_t flags, std::uint64_t requestId,
                          std::vector<char>& packed, bool compress = true) const;

    // header must hold exactly kHeaderSize bytes. `limit` lowers the size cap for this frame (a peer that has
    // not logged on yet gets only a few KiB); it never raises it.
    Header decodeHeader(std::string_view header, std::size_t limit = SIZE_MAX) const;
    // The same with the cap of the header's operation.
    Header decodeHeader(std::string_view header, const FrameLimits& limits) const;
    // A compressed payload whose claimed size no LZ4 block of the body could give is refused before anything
    // is allocated for it.
    Frame decodeBody(const Header& header, std::string body, std::size_t limit = SIZE_MAX) const;
    // The payload of a body read into a buffer of the reader's: a view of `body` itself, or of `unpacked`
    // (reused between frames) for a compressed one. Checks as decodeBody.
    std::string_view unpackBody(const Header& header, std::span<const char> body, std::vector<char>& unpacked,
                                std::size_t limit = SIZE_MAX) const;

    // A whole frame in one buffer (header and body).
    Frame decode(std::string_view bytes) const;

private:
    void checkSize(std::size_t size, std::size_t limit = SIZE_MAX) const;
    // The raw size a compressed body claims, refused when over the cap or beyond what its LZ4 block can give.
    std::size_t claimedRawSize(const Header& header, std::span<const char> body, std::size_t limit) const;
    static void writeHeader(char* at, std::size_t totalLength, WireOp op, std::uint16_t flags,
                            std::uint64_t requestId);

    std::size_t maxFrameSize_;
};
