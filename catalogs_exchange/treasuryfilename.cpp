/*
 * Composes the export's folder and file names as plain text and path operations; nothing here
 * creates a folder or touches the disk.
 */
#include "treasuryfilename.h"

#include <chrono>

namespace {

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

} // namespace

std::filesystem::path TreasuryFileName::Folder(const std::filesystem::path& root, int year) {
    return root / "XML" / std::to_string(year) / "BCTC";
}

// For 5 March 2026, year 2025 and the codes 018, 00123 and 1234567 the result is
// 2025-BCTC_108-018.00123.1234567-532026.XML.
std::string TreasuryFileName::Name(int year, std::string_view chapter, std::string_view area,
                                   std::string_view unit, const Date& reportDate) {
    const std::string y = std::to_string(year);
    return y + "-BCTC_108-" + trimmed(chapter) + "." + trimmed(area) + "." + trimmed(unit) + "-" +
           std::to_string(reportDate.day) + std::to_string(reportDate.month) +
           std::to_string(reportDate.year) + ".XML";
}

std::filesystem::path TreasuryFileName::TktXmlName(const std::filesystem::path& tktFile,
                                                   std::int64_t unixMilliseconds) {
    std::filesystem::path name = tktFile;
    // Drops just the last extension, then appends text without a path separator: a.b.json with
    // 1700000000000 becomes a.b-1700000000000.xml in the same folder.
    name.replace_extension();
    name += "-" + std::to_string(unixMilliseconds) + ".xml";
    return name;
}

std::int64_t TreasuryFileName::UnixMillisecondsNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
