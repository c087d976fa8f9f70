/*
 * Turns result rows into nested XML elements and writes the document to disk. Start must run
 * first: until then report_ and general_ are null handles, and pugixml ignores what is appended to
 * those. A writer appends its section under report_, resolves field names to column indexes, then
 * lets eachLine pair rows with the line-code table and writeColumns store the amounts. Text
 * serialises whatever document_ holds at that moment and Save stores those bytes, so both come
 * after the writers and SetReason.
 */
#include "treasuryxmlbuilder.h"

#include "treasuryerror.h"
#include "treasurylinecodes.h"
#include "twzkbmmemtable.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folds the letters A to Z alone; other bytes, including those of UTF-8 sequences, must match
// exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A result column written as element N<k>; absent columns are left out. Field -1 writes 0.
struct Column {
    int field;
    int n;
};
constexpr int kZero = -1;

// The element number is fixed by the caller, so a missing column leaves a gap and does not shift
// the later ones.
void addColumn(std::vector<Column>& columns, const TWzKbmMemTable& result, const std::string& field, int n) {
    if (const int index = result.FindField(field); index >= 0)
        columns.push_back({index, n});
}

// Stem 01 with n 1 gives CT01_N1.
std::string cellName(const std::string& stem, int n) {
    return "CT" + stem + "_N" + std::to_string(n);
}

// Cells are set, not added up: when two rows of one section share a stem, the later row's amounts
// replace the earlier ones.
void writeColumns(pugi::xml_node section, const std::string& stem, const std::vector<Column>& columns,
                  const TWzKbmMemTable::RowValues& row) {
    for (const Column& c : columns)
        TreasuryXmlBuilder::SetChildInt(
            section, cellName(stem, c.n),
            c.field == kZero ? 0 : TreasuryXmlBuilder::Amount(row[static_cast<std::size_t>(c.field)]));
}

// Calls line(row, found) for each result row whose line code the table knows under `key`, in order.
void eachLine(
    const TWzKbmMemTable& result, const TreasuryLineCodes& codes, int key,
    const std::function<void(const TWzKbmMemTable::RowValues&, const TreasuryLineCodes::Found&)>& line) {
    // A result without this column yields no lines, and the section the writer has already
    // appended stays empty.
    const int code = result.FindField("ma_ct");
    if (code < 0)
        return;
    for (int r = 0; r < result.StoredRowCount(); ++r) {
        const TWzKbmMemTable::RowValues& row = result.StoredRow(r);
        const std::string lineCode = trimmed(row[static_cast<std::size_t>(code)].toText());
        if (lineCode.empty())
            continue;
        const TreasuryLineCodes::Found found = codes.FindLineCode(lineCode, key);
        if (found.found)
            line(row, found);
    }
}

class StringWriter : public pugi::xml_writer {
public:
    // pugixml may deliver the output in several pieces, so each is appended.
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

} // namespace

TreasuryXmlBuilder::TreasuryXmlBuilder(const TreasuryLineCodes& codes) : codes_(codes) {}

void TreasuryXmlBuilder::Start(const TreasuryHeader& header) {
    // Resetting invalidates the node handles of the previous document; both are assigned again
    // below before a writer can use them.
    document_.reset();
    pugi::xml_node root = document_.append_child("BCCCTT");
    general_ = root.append_child("TTChung");
    auto add = [this](const char* name, const std::string& text) {
        general_.append_child(name).text().set(text.c_str());
    };
    add("phienBan", "001");
    add("mauBC", kModel);
    add("tenBC", "Báo cáo tài chính theo TT108/2025/TT-BTC");
    add("kyBC", std::to_string(header.year));
    add("maDonvi", trimmed(header.chapter) + "." + trimmed(header.area) + "." + trimmed(header.unit));
    add("tenDonVi", header.unitName);
    add("ngayLapBC", DateText(header.reportDate));
    add("nguoiLapBC", trimmed(header.preparer));
    add("ngayKy", DateText(header.signDate));
    add("nguoiKy", trimmed(header.head));
    add("nguoiKsoat", trimmed(header.controller));
    add("lyDoLoi", "");
    report_ = root.append_child("TTBaoCao");
}

// Finds or creates, so lines of one section that are apart in the result still end up under one
// element.
pugi::xml_node TreasuryXmlBuilder::section(pugi::xml_node parent, const char* name) {
    if (pugi::xml_node existing = parent.child(name))
        return existing;
    return parent.append_child(name);
}

void TreasuryXmlBuilder::WriteN0N1(const char* sectionName, int key, const TWzKbmMemTable& result) {
    // Appends without looking for an existing element: a second call with the same name after one
    // Start would add a second section.
    pugi::xml_node target = report_.append_child(sectionName);
    std::vector<Column> columns;
    addColumn(columns, result, "so_cuoi", 0);
    addColumn(columns, result, "so_dau", 1);
    eachLine(result, codes_, key,
             [&](const auto& row, const auto& found) { writeColumns(target, found.stem, columns, row); });
}

void TreasuryXmlBuilder::WriteB04(const TWzKbmMemTable& result) {
    pugi::xml_node notes = report_.append_child(kB04Section);
    // Creating the sections up front fixes their order and keeps those without lines in the file.
    // A section missing from this list would be appended after them when its first line arrives.
    for (const std::string& name : codes_.B04SectionList())
        notes.append_child(name.c_str());

    // The columns a section's writer kind takes from the result.
    auto columnsOf = [&result](int kind, const std::string& name) {
        // The kind is in general the number of cells per line. Kind 2 takes cot1 and cot2 with no
        // total; kind 4 takes cot1 to cot3 as N0 to N2 and tong_cong as N3.
        std::vector<Column> columns;
        if (kind == 1) {
            addColumn(columns, result, "so_cuoi", 0);
        } else if (kind == 2) {
            addColumn(columns, result, "cot1", 0);
            addColumn(columns, result, "cot2", 1);
        } else if (kind == 8 &&
                   (name.find("TSCDHH") != std::string::npos || name.find("TSCDVH") != std::string::npos)) {
            // Fixed-asset movements: column 6 of the form has no source and is always 0.
            for (int c = 1; c <= 5; ++c)
                addColumn(columns, result, "cot" + std::to_string(c), c - 1);
            // Holds place N5, so cot6 lands on N6 and the total on N7. The general branch would
            // put cot6 on N5 and look for a cot7.
            columns.push_back({kZero, 5});
            addColumn(columns, result, "cot6", 6);
            addColumn(columns, result, "tong_cong", 7);
        } else if (kind >= 3) {
            for (int c = 1; c <= kind - 1; ++c)
                addColumn(columns, result, "cot" + std::to_string(c), c - 1);
            addColumn(columns, result, "tong_cong", kind - 1);
        }
        return columns;
    };
    std::unordered_map<std::string, std::vector<Column>> columnsBySection;
    eachLine(result, codes_, TreasuryLineCodes::B04, [&](const auto& row, const auto& found) {
        // Kind -1, a section without an entry, and kind 0 both mean that the line is not written.
        const int kind = codes_.SectionKind(found.section);
        if (kind <= 0)
            return;
        // The column list depends on the section alone, so it is worked out at its first line and
        // reused, which saves looking up field names for each row.
        auto columns = columnsBySection.find(found.section);
        if (columns == columnsBySection.end())
            columns = columnsBySection.emplace(found.section, columnsOf(kind, found.section)).first;
        writeColumns(section(notes, found.section.c_str()), found.stem, columns->second, row);
    });
}

void TreasuryXmlBuilder::WriteB04A(const TWzKbmMemTable& result) {
    pugi::xml_node target = report_.append_child("B04ABCTC-TMBTC");
    std::vector<Column> columns;
    for (int c = 1; c <= 7; ++c)
        addColumn(columns, result, "cot" + std::to_string(c), c - 1);
    addColumn(columns, result, "tong_cong", 7);
    eachLine(result, codes_, TreasuryLineCodes::B04A,
             [&](const auto& row, const auto& found) { writeColumns(target, found.stem, columns, row); });
}

void TreasuryXmlBuilder::WriteB05(const TWzKbmMemTable& result) {
    pugi::xml_node target = report_.append_child("B05BCTC-TDTTSTHN");
    std::vector<Column> columns;
    const auto& names = codes_.B05Columns();
    // A name's position in the table is its element number: if the third column is missing from
    // the result, N0, N1 and N3 onwards are written and N2 is absent.
    for (std::size_t c = 0; c < names.size(); ++c)
        addColumn(columns, result, names[c], static_cast<int>(c));
    eachLine(result, codes_, TreasuryLineCodes::B05,
             [&](const auto& row, const auto& found) { writeColumns(target, found.stem, columns, row); });
}

void TreasuryXmlBuilder::WriteC08(const TWzKbmMemTable& result) {
    pugi::xml_node assets = report_.append_child(kC08Section);
    // Checked explicitly because addColumn would silently drop the column and the export would go
    // out without its closing amounts.
    if (result.FindField("so_cuoi") < 0)
        throw TreasuryError("Kết quả C08-CCTT thiếu cột SO_CUOI");
    std::vector<Column> columns;
    addColumn(columns, result, "so_cuoi", 0);
    addColumn(columns, result, "so_dau", 1);
    eachLine(result, codes_, TreasuryLineCodes::C08, [&](const auto& row, const auto& found) {
        writeColumns(section(assets, found.section.c_str()), found.stem, columns, row);
    });
}

void TreasuryXmlBuilder::SetReason(std::string_view reason) {
    SetChildText(general_, "lyDoLoi", reason);
}

std::string TreasuryXmlBuilder::Text() const {
    StringWriter writer;
    document_.save(writer, "  ",
                   pugi::format_indent | pugi::format_no_declaration | pugi::format_write_bom |
                       pugi::format_no_empty_element_tags,
                   pugi::encoding_utf8);
    std::string text;
    // Leaves room for one added carriage return per 16 bytes; shorter lines merely cause a
    // reallocation.
    text.reserve(writer.text.size() + writer.text.size() / 16);
    for (std::size_t i = 0; i < writer.text.size(); ++i) {
        const char c = writer.text[i];
        // The serialiser ends lines with a bare line feed. One that already follows a carriage
        // return, as in a text holding CR LF, is left as it is.
        if (c == '\n' && (i == 0 || writer.text[i - 1] != '\r'))
            text += '\r';
        text += c;
    }
    return text;
}

void TreasuryXmlBuilder::Save(const fs::path& file) const {
    const std::string text = Text();
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system. The process id keeps two running programs from writing to the same temporary file.
    const fs::path temporary =
        file.parent_path() / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()));
    // Does not return. The removal has its own error code, so a failed clean-up cannot hide the
    // reason being reported.
    auto fail = [&](const std::string& reason) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw TreasuryError("Không ghi được file " + file.string() + ": " + reason);
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            fail("không tạo được tệp tạm trong thư mục");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed before the test because buffered bytes may be written only now; testing earlier
        // would miss a full disk.
        out.close();
        if (!out)
            fail("ghi tệp tạm không trọn vẹn");
    }
    std::error_code error;
    // Replaces an existing export of the same name in one step.
    fs::rename(temporary, file, error);
    if (error)
        fail(error.message());
}

void TreasuryXmlBuilder::SetChildText(pugi::xml_node parent, std::string_view name, std::string_view text) {
    // pugixml needs null-terminated text, which a string_view does not guarantee.
    const std::string value(text);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && sameName(child.name(), name)) {
            // The element keeps the spelling of its existing name; just its text changes.
            child.text().set(value.c_str());
            return;
        }
    parent.append_child(std::string(name).c_str()).text().set(value.c_str());
}

void TreasuryXmlBuilder::SetChildInt(pugi::xml_node parent, std::string_view name, std::int64_t value) {
    SetChildText(parent, name, std::to_string(value));
}

std::int64_t TreasuryXmlBuilder::Amount(const Value& value) {
    switch (value.type()) {
    case ValueType::Null:
        return 0;
    case ValueType::Int:
        return value.asInt();
    case ValueType::Decimal:
        return value.asDecimal().toInt64();
    default:
        // Remaining types go through Decimal so that they are rounded by the same toInt64 as
        // decimal amounts.
        return value.convertTo(ValueType::Decimal).asDecimal().toInt64();
    }
}

std::string TreasuryXmlBuilder::DateText(const std::optional<Date>& date) {
    if (!date)
        return {};
    char text[16];
    // Day and month are padded to two digits, unlike in the file name: 5 March 2026 gives
    // 05032026.
    std::snprintf(text, sizeof text, "%02d%02d%04d", date->day, date->month, date->year);
    return text;
}
