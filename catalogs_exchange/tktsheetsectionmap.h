#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

// Sheet id of the TKT rules ("1$1", "4$5") to the treasury XML section element that holds its cells, matched
// exactly. Shipped as the JSON object data/tkt/sheetsectionmap.json.
class SheetSectionMap {
public:
    // Raises TktError for a file that cannot be read or is not an object of strings.
    static SheetSectionMap load(const std::filesystem::path& file);
    static const SheetSectionMap& shipped();

    void set(std::string sheet, std::string section);
    // The section of the sheet, or nothing when the sheet is not mapped.
    const std::string* sectionOf(std::string_view sheet) const;
    size_t size() const { return sections_.size(); }

private:
    std::unordered_map<std::string, std::string> sections_;
};
