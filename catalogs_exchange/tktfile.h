#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and writes of the TKT conversions; failures raise TktError naming the file.
class TktFile {
public:
    // The file's bytes as UTF-8 text, a leading byte-order mark dropped.
    static std::string readText(const std::filesystem::path& file);
    // Replaces the file with exactly these bytes (no byte-order mark, no added line end).
    static void writeText(const std::filesystem::path& file, std::string_view text);
};
