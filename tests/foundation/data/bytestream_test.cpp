/*
 * Writes values with ByteWriter and takes them back with ByteReader, then feeds the reader input
 * that is too short or too long. Reads must follow the order and types of the writes. Input that
 * does not fit ends in a DataError.
 */
#include "bytereader.h"
#include "bytewriter.h"
#include "dataerror.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteStream, WritesLittleEndianAndReadsItBack) {
    ByteWriter w;
    w.writeU8(0xAB);
    w.writeU16(0x0102);
    w.writeU32(0x03040506);
    w.writeU64(0x0708090A0B0C0D0EULL);
    w.writeI64(-2);
    w.writeF64(-1234.5);
    w.writeString("Hà Nội");
    w.writeBytes(Bytes{0, 255});
    w.writeString("");
    const Bytes& b = w.bytes();
    // The first seven bytes are the 1, 2 and 4 bytes of the first three numbers, low byte first:
    // 0x0102 is stored as 02 01.
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 7}), (Bytes{0xAB, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03}));

    ByteReader r(b);
    EXPECT_EQ(r.readU8(), 0xAB);
    EXPECT_EQ(r.readU16(), 0x0102);
    EXPECT_EQ(r.readU32(), 0x03040506u);
    EXPECT_EQ(r.readU64(), 0x0708090A0B0C0D0EULL);
    EXPECT_EQ(r.readI64(), -2);
    EXPECT_EQ(r.readF64(), -1234.5);
    EXPECT_EQ(r.readString(), "Hà Nội");
    EXPECT_EQ(r.readBytes(), (Bytes{0, 255}));
    EXPECT_EQ(r.readStringView(), "");
    EXPECT_TRUE(r.atEnd());
    EXPECT_NO_THROW(r.expectEnd());
}

TEST(ByteStream, NeverReadsPastTheEnd) {
    ByteWriter w;
    w.writeU32(1000); // a length that promises more than follows
    w.writeRaw("abc", 3);
    ByteReader r(w.bytes());
    try {
        r.readString();
        FAIL();
    } catch (const DataError& e) {
        // The length takes four bytes, so the text starts at position 4, where three bytes are
        // left of the 1000 promised.
        EXPECT_STREQ(e.what(), "Dữ liệu nhận được bị hỏng: cần 1000 byte ở vị trí 4 nhưng chỉ còn 3 byte");
    }
    ByteReader shortNumber(std::string_view("\x01\x02", 2));
    EXPECT_THROW(shortNumber.readU32(), DataError);
    EXPECT_EQ(shortNumber.remaining(), 2u); // a failed read consumes nothing
    EXPECT_EQ(shortNumber.readU16(), 0x0201);
    EXPECT_THROW(shortNumber.readU8(), DataError);

    ByteReader leftOver(std::string_view("x"));
    EXPECT_THROW(leftOver.expectEnd(), DataError);
}

} // namespace
