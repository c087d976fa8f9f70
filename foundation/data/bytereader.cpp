/*
 * Holds the reads of length-prefixed strings and blocks, the count check and the errors for
 * malformed input. Strings and blocks take a u32 length first and then go through readRaw(), which
 * checks the size before it moves position_.
 */
#include "bytereader.h"

#include "dataerror.h"

#include <bit>

void ByteReader::raiseShort(std::size_t size) const {
    throw DataError("Dữ liệu nhận được bị hỏng: cần " + std::to_string(size) + " byte ở vị trí " +
                    std::to_string(position_) + " nhưng chỉ còn " + std::to_string(remaining()) + " byte");
}

double ByteReader::readF64() {
    return std::bit_cast<double>(readU64());
}

std::span<const std::uint8_t> ByteReader::readRaw(std::size_t size) {
    require(size);
    auto part = data_.subspan(position_, size);
    position_ += size;
    return part;
}

std::string_view ByteReader::readStringView() {
    std::uint32_t length = readU32();
    auto part = readRaw(length);
    return {reinterpret_cast<const char*>(part.data()), part.size()};
}

std::uint32_t ByteReader::readCount(std::size_t minBytesEach) {
    const std::uint32_t count = readU32();
    // Divides instead of multiplying, so that a huge count cannot overflow: with 10 bytes left and
    // 4 for each item, 10 / 4 = 2 fit and a count of 3 raises. A minimum of 0 counts as one byte
    // each.
    if (minBytesEach == 0 ? count > remaining() : count > remaining() / minBytesEach)
        throw DataError("Gói tin không hợp lệ: " + std::to_string(count) + " phần tử không thể nằm trong " +
                        std::to_string(remaining()) + " byte");
    return count;
}

std::string ByteReader::readString() {
    return std::string(readStringView());
}

Bytes ByteReader::readBytes() {
    std::uint32_t length = readU32();
    auto part = readRaw(length);
    return Bytes(part.begin(), part.end());
}

void ByteReader::expectEnd() const {
    if (!atEnd())
        throw DataError("Dữ liệu nhận được bị hỏng: thừa " + std::to_string(remaining()) + " byte ở cuối");
}
