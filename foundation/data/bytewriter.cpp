/*
 * Builds the byte layout that ByteReader takes apart: numbers go out low byte first, and strings
 * and blocks get a checked u32 length before their content. Everything here except patchU32() ends
 * in writeRaw(), which appends to buffer_.
 */
#include "bytewriter.h"

#include "dataerror.h"

#include <bit>
#include <cstring>
#include <limits>

void ByteWriter::writeLittleEndian(std::uint64_t v, int width) {
    std::uint8_t bytes[8];
    // The value 0x0102 with width 2 becomes 02 01. The width may be at most 8, the size of the
    // local array.
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    writeRaw(bytes, static_cast<std::size_t>(width));
}

void ByteWriter::writeF64(double v) {
    writeU64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::writeLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw DataError("Khối dữ liệu quá lớn (" + std::to_string(length) + " byte)");
    writeU32(static_cast<std::uint32_t>(length));
}

void ByteWriter::writeString(std::string_view s) {
    writeLength(s.size());
    writeRaw(s.data(), s.size());
}

void ByteWriter::writeBytes(std::span<const std::uint8_t> b) {
    writeLength(b.size());
    writeRaw(b.data(), b.size());
}

void ByteWriter::writeRaw(const void* data, std::size_t size) {
    // An empty view may carry a null pointer, so it is left before any pointer arithmetic.
    if (size == 0)
        return;
    auto* p = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
}

void ByteWriter::patchU32(std::size_t at, std::uint32_t v) {
    if (at + 4 > buffer_.size())
        throw DataError("Vị trí ghi ngoài khối dữ liệu");
    for (std::size_t i = 0; i < 4; ++i)
        buffer_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
