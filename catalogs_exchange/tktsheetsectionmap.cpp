/*
 * Loads and answers the lookup from rule sheet id to report section, which TktRuleCheck uses to
 * build cell keys.
 */
#include "tktsheetsectionmap.h"

#include "tktdatafolder.h"
#include "tkterror.h"
#include "tktjson.h"

SheetSectionMap SheetSectionMap::load(const std::filesystem::path& file) {
    TktJson object = LoadJsonFile(file);
    SheetSectionMap map;
    for (const auto& [sheet, section] : object.items()) {
        if (!section.is_string())
            throw TktError("Tệp " + file.string() + ": bảng " + sheet + " không có tên phần báo cáo");
        map.set(sheet, section.get<std::string>());
    }
    return map;
}

const SheetSectionMap& SheetSectionMap::shipped() {
    static const SheetSectionMap map = load(TktDataFolder::file("sheetsectionmap.json"));
    return map;
}

void SheetSectionMap::set(std::string sheet, std::string section) {
    // A sheet set twice keeps the later section.
    sections_[std::move(sheet)] = std::move(section);
}

const std::string* SheetSectionMap::sectionOf(std::string_view sheet) const {
    auto it = sections_.find(std::string(sheet));
    // The pointer aims into the map: adding other sheets leaves it valid, destroying the map does
    // not.
    return it == sections_.end() ? nullptr : &it->second;
}
