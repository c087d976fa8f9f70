#pragma once
#include "datetime.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Where the treasury export writes. The name keeps the treasury's own form, whose date has no leading zeros
// and no separators, so that 1 December and 11 February of a year give the same name.
class TreasuryFileName {
public:
    // <root>/XML/<year>/BCTC, where root is the program's writable data folder.
    static std::filesystem::path Folder(const std::filesystem::path& root, int year);
    // "<year>-BCTC_108-<chapter>.<area>.<unit>-<d><m><yyyy>.XML"; codes trimmed.
    static std::string Name(int year, std::string_view chapter, std::string_view area, std::string_view unit,
                            const Date& reportDate);
    // The TKT-standard XML beside the TKT file: its name without extension + "-" + Unix milliseconds +
    // ".xml".
    static std::filesystem::path TktXmlName(const std::filesystem::path& tktFile,
                                            std::int64_t unixMilliseconds);
    // Now, as Unix milliseconds.
    static std::int64_t UnixMillisecondsNow();
};
