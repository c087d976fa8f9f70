#pragma once
#include "bytes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Reads what ByteWriter wrote. Every read checks what remains first and raises DataError instead of reading
// past the end; the reader never owns the bytes, which must outlive it.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    explicit ByteReader(std::string_view data)
        : data_(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()) {}

    std::uint8_t readU8() {
        require(1);
        return data_[position_++];
    }
    std::uint16_t readU16() { return static_cast<std::uint16_t>(readLittleEndian(2)); }
    std::uint32_t readU32() { return static_cast<std::uint32_t>(readLittleEndian(4)); }
    std::uint64_t readU64() { return readLittleEndian(8); }
    std::int32_t readI32() { return static_cast<std::int32_t>(readU32()); }
    std::int64_t readI64() { return static_cast<std::int64_t>(readU64()); }
    // A u32 count of items that take at least `minBytesEach` bytes each: one the remaining bytes cannot hold
    // raises, so no caller sizes memory by a count the message cannot back.
    std::uint32_t readCount(std::size_t minBytesEach);
    double readF64();
    std::string readString();
    // A view into the reader's bytes: valid as long as they are.
    std::string_view readStringView();
    Bytes readBytes();
    std::span<const std::uint8_t> readRaw(std::size_t size);

    std::size_t remaining() const { return data_.size() - position_; }
    // The reader's bytes from `from` up to `to` (positions as position() gives them).
    std::span<const std::uint8_t> bytesBetween(std::size_t from, std::size_t to) const {
        return data_.subspan(from, to - from);
    }
    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ == data_.size(); }
    // Raises when bytes are left over: a message must be consumed whole.
    void expectEnd() const;

private:
    std::uint64_t readLittleEndian(int width) {
        require(static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(data_[position_ + static_cast<std::size_t>(i)]) << (8 * i);
        position_ += static_cast<std::size_t>(width);
        return v;
    }
    // Hot: checked for every value read, so the check is inline and only the failure is out of line.
    void require(std::size_t size) const {
        if (size > remaining()) [[unlikely]]
            raiseShort(size);
    }
    [[noreturn]] void raiseShort(std::size_t size) const;

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};
