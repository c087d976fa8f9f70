/*
 * Splits the first CSV record into column names with a small state machine that tracks whether it
 * is inside quotes. For example, the line a,"b ""x"", c" gives the two names a and b "x", c.
 */
#include "csvheader.h"

#include "dataerror.h"

std::vector<std::string> CsvHeader::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> names;
    std::string name;
    bool quoted = false;
    bool atRecordEnd = false;
    for (std::size_t i = 0; i < text.size() && !atRecordEnd; ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"') {
                // Inside quotes, commas and line breaks are part of the name.
                name += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                name += '"';
                // Skips the second quote of the pair, which would otherwise end the quoted part.
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            names.push_back(std::move(name));
            name.clear();
        } else if (c == '\n' || c == '\r') {
            atRecordEnd = true;
        } else {
            name += c;
        }
    }
    if (quoted)
        throw DataError("Dòng tiêu đề của tệp CSV có dấu nháy kép chưa đóng");
    // No comma follows the last name, so it is added here. Empty text thus yields one empty name,
    // which the check below rejects.
    names.push_back(std::move(name));
    for (const auto& n : names) {
        if (n.empty())
            throw DataError("Dòng tiêu đề của tệp CSV thiếu tên cột");
    }
    return names;
}
