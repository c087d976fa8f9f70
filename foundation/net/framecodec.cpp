/*
 * Converts frames to wire bytes and back, packing larger payloads with LZ4 when that makes them
 * shorter. On the wire stands a header of length, operation, flags and request id, then the body;
 * a packed body starts with its unpacked length. encode() and decodeBody() work on Frame objects,
 * while seal() and unpackBody() do the same on the caller's reusable buffers. A reader decodes the
 * header first and passes it on with the body. Sizes are checked against the codec's maximum
 * before buffers are sized from them.
 */
#include "framecodec.h"

#include "wireerror.h"

#include <lz4.h>

#include <algorithm>

namespace {

constexpr std::size_t kRawLengthSize = 4;
// One LZ4 sequence byte stands for at most 255 bytes of output; a block cannot unpack to more than this.
constexpr std::size_t kMaxLz4Ratio = 255;
constexpr std::size_t kLz4Slack = 16;

// Lowest byte first, whatever the machine's own order: 0x1234 in 2 bytes becomes 0x34, 0x12.
// Higher bytes that do not fit are dropped.
void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads without a bounds check, so the caller must have made sure that offset + bytes lies within
// the input. The cast to unsigned char keeps a byte such as 0x80 from being sign-extended over the
// higher bits.
std::uint64_t getLe(std::string_view in, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
    return value;
}

WireError malformed(const std::string& why) {
    return WireError(WireError::Kind::Protocol, "Gói dữ liệu không hợp lệ: " + why + ".");
}

} // namespace

FrameCodec::FrameCodec(std::size_t maxFrameSize) : maxFrameSize_(maxFrameSize) {
    // The length field is 32 bits and LZ4 takes at most LZ4_MAX_INPUT_SIZE bytes at once.
    if (maxFrameSize < kHeaderSize + kCompressionThreshold ||
        maxFrameSize > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        throw std::invalid_argument("FrameCodec: maxFrameSize out of range");
}

void FrameCodec::checkSize(std::size_t size, std::size_t limit) const {
    // A caller's limit can only tighten the codec's own maximum, never raise it.
    const std::size_t cap = std::min(limit, maxFrameSize_);
    if (size > cap)
        throw WireError(WireError::Kind::TooLarge, "Gói dữ liệu quá lớn: " + std::to_string(size) +
                                                       " byte, giới hạn " + std::to_string(cap) + " byte.");
}

// The length counts the header itself. `at` must have room for kHeaderSize bytes; whatever follows
// them is left alone.
void FrameCodec::writeHeader(char* at, std::size_t totalLength, WireOp op, std::uint16_t flags,
                             std::uint64_t requestId) {
    std::string header;
    header.reserve(kHeaderSize);
    putLe(header, totalLength, 4);
    putLe(header, static_cast<std::uint16_t>(op), 2);
    putLe(header, flags, 2);
    putLe(header, requestId, 8);
    header.copy(at, kHeaderSize);
}

std::string FrameCodec::encode(const Frame& frame) const {
    const std::string& raw = frame.payload;
    // Comes before compression because LZ4 takes int sizes; the constructor keeps the maximum
    // within LZ4's input limit, so the casts below fit.
    checkSize(raw.size());
    // The bit must tell what happened to this payload here, so a value set by the caller is
    // ignored.
    auto flags = static_cast<std::uint16_t>(frame.flags & ~FrameFlag::Compressed);

    std::string out;
    if (raw.size() > kCompressionThreshold) {
        const int bound = LZ4_compressBound(static_cast<int>(raw.size()));
        out.resize(kHeaderSize + kRawLengthSize + static_cast<std::size_t>(bound));
        const int packed = LZ4_compress_default(raw.data(), out.data() + kHeaderSize + kRawLengthSize,
                                                static_cast<int>(raw.size()), bound);
        // The four bytes of the raw length count against the gain. A 5000-byte payload over the
        // threshold goes packed at 4995 bytes (4999 with the length), but raw at 4996.
        if (packed > 0 && static_cast<std::size_t>(packed) + kRawLengthSize < raw.size()) {
            out.resize(kHeaderSize + kRawLengthSize + static_cast<std::size_t>(packed));
            flags |= FrameFlag::Compressed;
        } else {
            out.clear();
        }
    }
    if (!(flags & FrameFlag::Compressed)) {
        out.reserve(kHeaderSize + raw.size());
        out.resize(kHeaderSize);
        out += raw;
    }
    // Checked again with the header included: a payload just under the maximum passes the first
    // check but is refused here if it did not shrink.
    checkSize(out.size());
    writeHeader(out.data(), out.size(), frame.op, flags, frame.requestId);
    if (flags & FrameFlag::Compressed) {
        std::string rawLength;
        putLe(rawLength, raw.size(), 4);
        rawLength.copy(out.data() + kHeaderSize, kRawLengthSize);
    }
    return out;
}

// Expects the payload already in `frame` behind kHeaderSize free bytes. Unpacked, the header is
// written into that gap and nothing is copied; packed, the whole frame is built in `packed` and
// `frame` stays unchanged. The returned view points into one of the two, so both must stay alive
// and unmodified until it has been sent.
std::string_view FrameCodec::seal(std::span<std::uint8_t> frame, WireOp op, std::uint16_t flags,
                                  std::uint64_t requestId, std::vector<char>& packed, bool compress) const {
    if (frame.size() < kHeaderSize)
        throw std::invalid_argument("FrameCodec::seal: no room for the header");
    const auto* raw = reinterpret_cast<const char*>(frame.data()) + kHeaderSize;
    const std::size_t rawSize = frame.size() - kHeaderSize;
    checkSize(rawSize);
    flags = static_cast<std::uint16_t>(flags & ~FrameFlag::Compressed);
    if (compress && rawSize > kCompressionThreshold) {
        const int bound = LZ4_compressBound(static_cast<int>(rawSize));
        const std::size_t room = kHeaderSize + kRawLengthSize + static_cast<std::size_t>(bound);
        if (packed.size() < room)
            packed.resize(room); // grows once to the largest frame, then only reused
        const int size = LZ4_compress_default(raw, packed.data() + kHeaderSize + kRawLengthSize,
                                              static_cast<int>(rawSize), bound);
        if (size > 0 && static_cast<std::size_t>(size) + kRawLengthSize < rawSize) {
            const std::size_t total = kHeaderSize + kRawLengthSize + static_cast<std::size_t>(size);
            writeHeader(packed.data(), total, op, flags | FrameFlag::Compressed, requestId);
            std::string rawLength;
            putLe(rawLength, rawSize, 4);
            rawLength.copy(packed.data() + kHeaderSize, kRawLengthSize);
            return {packed.data(), total};
        }
    }
    checkSize(frame.size());
    char* bytes = reinterpret_cast<char*>(frame.data());
    writeHeader(bytes, frame.size(), op, flags, requestId);
    return {bytes, frame.size()};
}

FrameCodec::Header FrameCodec::decodeHeader(std::string_view bytes, std::size_t limit) const {
    if (bytes.size() != kHeaderSize)
        throw malformed("phần đầu gói thiếu byte");
    Header header;
    header.totalLength = static_cast<std::uint32_t>(getLe(bytes, 0, 4));
    header.op = static_cast<WireOp>(getLe(bytes, 4, 2));
    header.flags = static_cast<std::uint16_t>(getLe(bytes, 6, 2));
    header.requestId = getLe(bytes, 8, 8);
    // The declared length includes the header, so a smaller value cannot describe a frame.
    if (header.totalLength < kHeaderSize)
        throw malformed("độ dài khai báo " + std::to_string(header.totalLength) +
                        " byte nhỏ hơn phần đầu gói");
    // Needs the header alone, so an oversized frame is refused before its body has to be read.
    checkSize(header.totalLength, limit);
    // Known covers the bits 0x0001, 0x0002 and 0x0004; flags of 0x0009 leave 0x0008 over and are
    // refused, since the meaning of such a bit is not known here.
    if (header.flags & ~FrameFlag::Known)
        throw malformed("cờ không xác định " + std::to_string(header.flags));
    return header;
}

// The limit depends on the operation, which is known only after decoding, so the general check
// runs first and the operation's own follows.
FrameCodec::Header FrameCodec::decodeHeader(std::string_view bytes, const FrameLimits& limits) const {
    const Header header = decodeHeader(bytes);
    checkSize(header.totalLength, limits.of(header.op));
    return header;
}

// Returns the unpacked length the sender declares, checked before a buffer is sized by it.
// unpack() relies on these checks: the body holds at least the four length bytes, and the result
// fits an int.
std::size_t FrameCodec::claimedRawSize(const Header& header, std::span<const char> body,
                                       std::size_t limit) const {
    if (body.size() != header.bodySize())
        throw malformed("độ dài thân gói không khớp với phần đầu");
    if (body.size() < kRawLengthSize)
        throw malformed("gói nén thiếu độ dài gốc");
    const std::size_t rawSize = getLe(std::string_view(body.data(), body.size()), 0, 4);
    checkSize(rawSize, limit);
    // Keeps a short body from claiming a large buffer. A body of 104 bytes has 100 packed ones, so
    // at most 100 * 255 + 16 = 25516 bytes are accepted.
    if (rawSize > (body.size() - kRawLengthSize) * kMaxLz4Ratio + kLz4Slack)
        throw malformed("độ dài gốc " + std::to_string(rawSize) + " byte không thể giải nén từ " +
                        std::to_string(body.size() - kRawLengthSize) + " byte");
    return rawSize;
}

namespace {

void unpack(std::span<const char> body, char* out, std::size_t rawSize) {
    const int unpacked = LZ4_decompress_safe(body.data() + kRawLengthSize, out,
                                             static_cast<int>(body.size() - kRawLengthSize),
                                             static_cast<int>(rawSize));
    // LZ4 writes no more than rawSize bytes and returns a negative number for broken data. Fewer
    // bytes than declared are refused too, as the rest of the buffer would not be payload.
    if (unpacked < 0 || static_cast<std::size_t>(unpacked) != rawSize)
        throw malformed("không giải nén được dữ liệu");
}

} // namespace

Frame FrameCodec::decodeBody(const Header& header, std::string body, std::size_t limit) const {
    if (body.size() != header.bodySize())
        throw malformed("độ dài thân gói không khớp với phần đầu");
    // The Compressed bit is dropped because the frame leaves with its payload unpacked; Error and
    // More are kept.
    Frame frame{
        header.op, static_cast<std::uint16_t>(header.flags & ~FrameFlag::Compressed), header.requestId, {}};
    if (!(header.flags & FrameFlag::Compressed)) {
        frame.payload = std::move(body);
        return frame;
    }
    const std::size_t rawSize = claimedRawSize(header, body, limit);
    frame.payload.resize(rawSize);
    unpack(body, frame.payload.data(), rawSize);
    return frame;
}

// The view points into `body` when the frame came unpacked and into `unpacked` otherwise, so it
// holds only until either buffer is reused. The header is not changed and still shows the
// Compressed bit.
std::string_view FrameCodec::unpackBody(const Header& header, std::span<const char> body,
                                        std::vector<char>& unpacked, std::size_t limit) const {
    if (body.size() != header.bodySize())
        throw malformed("độ dài thân gói không khớp với phần đầu");
    if (!(header.flags & FrameFlag::Compressed))
        return {body.data(), body.size()};
    const std::size_t rawSize = claimedRawSize(header, body, limit);
    if (unpacked.size() < rawSize)
        unpacked.resize(rawSize); // grows once to the largest frame, then only reused
    unpack(body, unpacked.data(), rawSize);
    // The buffer may be longer than this frame after an earlier, larger one, so the view is cut to
    // rawSize.
    return {unpacked.data(), rawSize};
}

// Takes exactly one whole frame: missing bytes, or the start of a next frame behind it, fail the
// length check in decodeBody().
Frame FrameCodec::decode(std::string_view bytes) const {
    if (bytes.size() < kHeaderSize)
        throw malformed("phần đầu gói thiếu byte");
    const Header header = decodeHeader(bytes.substr(0, kHeaderSize));
    return decodeBody(header, std::string(bytes.substr(kHeaderSize)));
}
