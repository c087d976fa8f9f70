/*
 * Checks that a frame survives encoding and decoding, and that frames which are too large or
 * damaged are refused with the right kind of error. Valid frames come from the codec itself; the
 * bad ones are made by overwriting bytes at fixed offsets, so these tests depend on the header
 * layout. Size violations must report TooLarge and broken structure must report Protocol.
 */
#include "framecodec.h"
#include "wireerror.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The fixed seed gives the same bytes on each run, so a size check that fails can be repeated.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// The final cut may split a multi-byte character; that does no harm, as payloads are compared byte
// by byte.
std::string repeated(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "Báo cáo tài chính B01/BCTC; ";
    text.resize(size);
    return text;
}

// Lowest byte first: 10001 (0x2711) is stored as 11 27 00 00.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

WireError::Kind decodeFailure(const FrameCodec& codec, const std::string& bytes) {
    try {
        codec.decode(bytes);
    } catch (const WireError& error) {
        return error.kind();
    }
    // Reached when decoding succeeds. The kind returned next is one that no caller here expects,
    // so the caller's comparison fails as well.
    ADD_FAILURE() << "decoded";
    return WireError::Kind::ListenFailed;
}

} // namespace

TEST(FrameCodecTest, RoundTripsPayloadsCompressingOnlyWhereItPays) {
    struct Case {
        const char* name;
        std::string payload;
        bool shrinks;
    };
    // The payload at the threshold would compress well, yet it must stay raw: compression may
    // start only above that size.
    const Case cases[] = {
        {"empty", "", false},
        {"small text", "Xin chào", false},
        {"at threshold", repeated(FrameCodec::kCompressionThreshold), false},
        {"compressible", repeated(200000), true},
        {"incompressible", randomBytes(5000), false},
    };
    const FrameCodec codec;
    for (const Case& item : cases) {
        const Frame frame{WireOp::MultiQuery, FrameFlag::Error, 0x0102030405060708ull, item.payload};
        const std::string bytes = codec.encode(frame);
        if (item.shrinks)
            EXPECT_LT(bytes.size(), item.payload.size() / 4) << item.name;
        else
            EXPECT_EQ(bytes.size(), FrameCodec::kHeaderSize + item.payload.size()) << item.name;

        const Frame back = codec.decode(bytes);
        EXPECT_EQ(back.op, WireOp::MultiQuery) << item.name;
        // The flags come back exactly as given, so the mark of a compressed frame must not leak to
        // the caller.
        EXPECT_EQ(back.flags, FrameFlag::Error) << item.name;
        EXPECT_EQ(back.requestId, 0x0102030405060708ull) << item.name;
        EXPECT_EQ(back.payload, item.payload) << item.name;
    }
}

TEST(FrameCodecTest, RefusesOversizedFramesBeforeAllocating) {
    const FrameCodec small(64 * 1024);
    // The payload alone equals the cap, so the header takes the frame over it; random bytes keep
    // compression from bringing it back under.
    EXPECT_THROW(small.encode(Frame{WireOp::Query, 0, 1, randomBytes(64 * 1024)}), WireError);

    // A header that announces 4 GiB is refused from the header alone.
    std::string header = FrameCodec().encode(Frame{WireOp::Query, 0, 1, ""});
    putU32(header, 0, 0xFFFFFFFFu);
    try {
        small.decodeHeader(header);
        FAIL() << "accepted";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::TooLarge);
        EXPECT_NE(std::string(error.what()).find("quá lớn"), std::string::npos);
    }

    // A small compressed frame that would inflate beyond the cap.
    const std::string bomb = FrameCodec().encode(Frame{WireOp::Query, 0, 1, std::string(200000, 'x')});
    // Makes sure the refusal below comes from the unpacked 200000 bytes, not from the frame's own
    // length.
    ASSERT_LT(bomb.size(), 64u * 1024);
    EXPECT_EQ(decodeFailure(small, bomb), WireError::Kind::TooLarge);
}

TEST(FrameCodecTest, RefusesMalformedFrames) {
    const FrameCodec codec;
    const std::string plain = codec.encode(Frame{WireOp::Query, 0, 7, "abc"});
    const std::string packed = codec.encode(Frame{WireOp::Query, 0, 7, repeated(10000)});

    // The length counts the header too, so 3 is impossible. Offset 6, after four bytes of length
    // and two of operation, is the low byte of the flags.
    std::string tooShort = plain;
    putU32(tooShort, 0, 3);
    std::string unknownFlag = plain;
    unknownFlag[6] = static_cast<char>(0x80);
    std::string truncated = plain.substr(0, plain.size() - 1);
    std::string corrupt = packed;
    for (std::size_t i = 24; i < corrupt.size(); ++i)
        corrupt[i] = static_cast<char>(0xFF);
    // One more than the real 10000 and far below the cap, so the mismatch itself must be caught.
    std::string wrongRawLength = packed;
    putU32(wrongRawLength, 16, 10001);

    for (const std::string& bytes :
         {tooShort, unknownFlag, truncated, corrupt, wrongRawLength, plain.substr(0, 5)})
        EXPECT_EQ(decodeFailure(codec, bytes), WireError::Kind::Protocol);
}
