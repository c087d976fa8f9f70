/*
 * Loads the line-code tables from JSON and answers lookups on them. load checks the shape of each
 * part before storing it, so a malformed file raises TktError and no half-filled table is
 * returned. Rows stay in file order in rows_, while two hash indexes hold positions in that
 * vector; addRow keeps the three in step and is the one way rows enter.
 */
#include "treasurylinecodes.h"

#include "tktdatafolder.h"
#include "tkterror.h"
#include "tktjson.h"

namespace {

// The separator keeps number and code apart: without it key 1 with code 11 and key 11 with code 1
// would both give 111.
std::string keyAndCode(int key, std::string_view code) {
    return std::to_string(key) + '\x1f' + std::string(code);
}

// Returns a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An empty array is accepted; a missing member or a non-string item raises an error naming the
// file and the member.
std::vector<std::string> stringList(const TktJson& document, const char* member, const std::string& file) {
    std::vector<std::string> list;
    auto it = document.find(member);
    if (it == document.end() || !it->is_array())
        throw TktError("Tệp " + file + " thiếu danh sách \"" + member + "\"");
    for (const TktJson& item : *it) {
        if (!item.is_string())
            throw TktError("Tệp " + file + ": \"" + member + "\" chỉ được chứa chuỗi");
        list.push_back(item.get<std::string>());
    }
    return list;
}

} // namespace

TreasuryLineCodes TreasuryLineCodes::load(const std::filesystem::path& file) {
    const std::string name = file.string();
    const TktJson document = LoadJsonFile(file);
    TreasuryLineCodes table;

    auto rows = document.find("lineCodes");
    if (rows == document.end() || !rows->is_array())
        throw TktError("Tệp " + name + " thiếu bảng \"lineCodes\"");
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const TktJson& row = (*rows)[i];
        // The size test comes before the element tests, which index positions 0 to 3. The row
        // number in the message counts from 1.
        if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[1].is_string() ||
            !row[2].is_string() || !row[3].is_number_integer())
            throw TktError("Tệp " + name + ": dòng " + std::to_string(i + 1) +
                           " của \"lineCodes\" không phải [mã dòng, phần báo cáo, chỉ tiêu, loại báo cáo]");
        table.addRow({row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>(),
                      row[3].get<int>()});
    }
    table.setB04Sections(stringList(document, "b04Sections", name));
    table.setB05Columns(stringList(document, "b05Columns", name));

    auto kinds = document.find("sectionKinds");
    if (kinds == document.end() || !kinds->is_object())
        throw TktError("Tệp " + name + " thiếu bảng \"sectionKinds\"");
    for (const auto& [section, kind] : kinds->items()) {
        if (!kind.is_number_integer())
            throw TktError("Tệp " + name + ": loại của phần " + section + " không phải số nguyên");
        table.setSectionKind(section, kind.get<int>());
    }
    return table;
}

std::filesystem::path TreasuryLineCodes::shippedFile() {
    return TktDataFolder::root() / "treasury" / "linecodes_108.json";
}

const TreasuryLineCodes& TreasuryLineCodes::shipped() {
    // If load throws, the static stays uninitialised and the next call tries the file again.
    static const TreasuryLineCodes table = load(shippedFile());
    return table;
}

void TreasuryLineCodes::addRow(Row row) {
    const std::size_t index = rows_.size();
    // try_emplace leaves an existing entry alone, so for a repeated code the first row wins in
    // both indexes. The row is moved into the vector last because its code is still needed here.
    byKeyAndCode_.try_emplace(keyAndCode(row.key, row.code), index);
    byCode_.try_emplace(row.code, index);
    rows_.push_back(std::move(row));
}

TreasuryLineCodes::Found TreasuryLineCodes::FindLineCode(std::string_view code, int key) const {
    // Just the wanted code is trimmed; codes in the table are stored as the file has them, so one
    // with surrounding blanks there would not be matched.
    const std::string_view wanted = trimmed(code);
    const auto& index = key == AnyKey ? byCode_ : byKeyAndCode_;
    auto it = index.find(key == AnyKey ? std::string(wanted) : keyAndCode(key, wanted));
    if (it == index.end())
        return {};
    const Row& row = rows_[it->second];
    return {true, row.section, row.stem};
}

int TreasuryLineCodes::SectionKind(std::string_view section) const {
    auto it = kinds_.find(std::string(section));
    return it == kinds_.end() ? -1 : it->second;
}
