#pragma once
#include "bytes.h"

#include <cstdint>
#include <span>
#include <string_view>

// Appends little-endian numbers and length-prefixed (u32) strings and byte blocks to a growing buffer.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t expectedSize) { buffer_.reserve(expectedSize); }

    void writeU8(std::uint8_t v) { buffer_.push_back(v); }
    void writeU16(std::uint16_t v) { writeLittleEndian(v, 2); }
    void writeU32(std::uint32_t v) { writeLittleEndian(v, 4); }
    void writeU64(std::uint64_t v) { writeLittleEndian(v, 8); }
    void writeI32(std::int32_t v) { writeU32(static_cast<std::uint32_t>(v)); }
    void writeI64(std::int64_t v) { writeU64(static_cast<std::uint64_t>(v)); }
    void writeF64(double v);
    // u32 length, then the bytes; longer than 4 GiB raises DataError.
    void writeString(std::string_view s);
    void writeBytes(std::span<const std::uint8_t> b);
    // No length prefix.
    void writeRaw(const void* data, std::size_t size);

    // Overwrites four bytes written before (a count known only once what it counts is written).
    void patchU32(std::size_t at, std::uint32_t v);

    void reserve(std::size_t size) { buffer_.reserve(size); }
    // Empties the buffer and keeps its memory for what is written next.
    void clear() { buffer_.clear(); }
    std::size_t size() const { return buffer_.size(); }
    std::size_t capacity() const { return buffer_.capacity(); }
    std::span<std::uint8_t> span() { return buffer_; }
    const Bytes& bytes() const { return buffer_; }
    Bytes take() { return std::move(buffer_); }

private:
    void writeLittleEndian(std::uint64_t v, int width);
    void writeLength(std::size_t length);

    Bytes buffer_;
};
