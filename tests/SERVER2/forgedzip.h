#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// Makes the first entry of a ZIP archive declare `size` bytes, in its local header and in the central
// directory alike, whatever it really holds: what a forged archive (a "zip bomb") looks like.
inline void declareFirstEntrySize(const std::string& archive, std::uint32_t size) {
    std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const char little[4] = {static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
                            static_cast<char>((size >> 16) & 0xff), static_cast<char>(size >> 24)};
    for (std::size_t at : {std::size_t{22}, bytes.find(std::string("PK\1\2", 4)) + 24}) {
        file.clear();
        file.seekp(static_cast<std::streamoff>(at));
        file.write(little, 4);
    }
}
