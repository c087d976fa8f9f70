/*
 * Turns an encrypted JSON document into an XML file. The conversion decrypts and checks the
 * document, picks a section template by the form code in its header, builds the whole XML text in
 * memory and then writes it. The template decides which sections and elements appear and in what
 * order, while their values come from the sheets under "tabs"; added rows instead name their
 * elements themselves. The writer keeps references and views into the document, which must outlive
 * it.
 */
#include "tktjsontoxml.h"

#include "tktcipher.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tkttext.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The part of a row key before its last "_" (the whole key when it has none).
std::string_view groupOf(std::string_view key) {
    size_t cut = key.rfind('_');
    return cut == std::string_view::npos ? key : key.substr(0, cut);
}

// A key of zeros alone becomes empty, which sorts before every other number.
std::string_view withoutLeadingZeros(std::string_view digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Keys such as "7" and "007" rank as equal, and the stable sort keeps them in the order they came.
void sortRowKeys(std::vector<std::string>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return TktJsonToXml::rowKeyLess(a, b);
    });
}

// Writes one document in the tool's layout: two spaces per level, sections in template order.
class XmlWriter {
public:
    // Stores references only. The output string is not cleared by write, so a writer serves for
    // one document.
    XmlWriter(const TktJson& header, const TktJson& tabs) : header_(header), tabs_(tabs) {}

    std::string write(const TktJson& sections) {
        line("<BCCCTT>");
        line("  <TTChung>");
        for (const char* name : {"phienBan", "mauBC", "tenBC", "kyBC", "maDonvi", "tenDonVi", "ngayLapBC",
                                 "nguoiLapBC", "ngayKy", "nguoiKy", "nguoiKsoat", "lyDoLoi"}) {
            // The element kyBC is filled from the member spelled kyBc; the lookup is exact about
            // letter case, so the two spellings must stay apart.
            std::string_view field = name;
            // The tool's own files always carry an empty signing date.
            std::string value = field == "ngayKy" ? std::string()
                                : field == "kyBC" ? JsonStr(header_, "kyBc")
                                                  : JsonStr(header_, field);
            element("    ", field, value);
        }
        line("  </TTChung>");
        line("  <TTBaoCao>");
        std::string wrapper;
        for (const TktJson& section : sections) {
            std::string sectionWrapper = JsonStr(section, "wrapper");
            // Neighbouring sections with the same wrapper share one wrapper element. For wrappers
            // A, A, B the second section changes nothing and the third closes A and opens B; an
            // empty wrapper only closes the one before.
            if (sectionWrapper != wrapper) {
                if (!wrapper.empty())
                    line("    </" + wrapper + ">");
                if (!sectionWrapper.empty())
                    line("    <" + sectionWrapper + ">");
                wrapper = sectionWrapper;
            }
            writeSection(section, wrapper.empty() ? "    " : "      ",
                         wrapper.empty() ? "      " : "        ");
        }
        // The loop closes a wrapper only when the next section differs, so the last one is still
        // open here.
        if (!wrapper.empty())
            line("    </" + wrapper + ">");
        line("  </TTBaoCao>");
        line("</BCCCTT>");
        // The writer itself ends lines with a bare line feed; this brings line breaks inside cell
        // values to the same form.
        return tkttext::replaceAll(out_, "\r\n", "\n");
    }

private:
    void line(std::string_view text) {
        out_ += text;
        out_ += '\n';
    }

    void element(std::string_view indent, std::string_view name, std::string_view value) {
        out_ += indent;
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += TktJsonToXml::escaped(value);
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    const TktJson* sheet(const std::string& id) const {
        auto it = tabs_.find(id);
        return it != tabs_.end() && it->is_object() ? &*it : nullptr;
    }

    // Rows of a sheet by key, built once per sheet: added rows can make sheets long.
    const std::unordered_map<std::string_view, const TktJson*>& rowsOf(const std::string& sheetId) {
        // The entry is made even for a missing sheet, so that case is looked up once too. The
        // returned reference stays valid when other sheets are indexed later, as unordered_map
        // does not move its elements.
        auto [it, added] = rowIndex_.try_emplace(sheetId);
        if (added)
            if (const TktJson* rows = sheet(sheetId))
                for (const auto& [key, row] : rows->items())
                    if (row.is_object())
                        it->second.try_emplace(key, &row);
        return it->second;
    }

    // Splits an element name at its last "_" into row and column: CT100_N0 reads member n0 of row
    // 100. A name without "_", an unknown row or a missing member gives an empty text, so the
    // element is still written, but empty.
    std::string value(const std::string& sheetId, std::string_view elementName) {
        std::string_view name = elementName;
        if (name.starts_with("CT"))
            name.remove_prefix(2);
        size_t cut = name.rfind('_');
        if (cut == std::string_view::npos)
            return {};
        std::string_view rowKey = name.substr(0, cut);
        const auto& rows = rowsOf(sheetId);
        auto row = rows.find(rowKey);
        if (row == rows.end())
            return {};
        std::string text = JsonStr(*row->second, tkttext::lower(name.substr(cut + 1)));
        // The tool's placeholder for an unfilled text cell.
        if (rowKey == "b49_r555" && text == "\u2026")
            return {};
        return text;
    }

    void writeSection(const TktJson& section, std::string_view sectionIndent,
                      std::string_view elementIndent) {
        std::string tag = JsonStr(section, "tag");
        std::string sheetId = JsonStr(section, "bang");
        out_ += sectionIndent;
        line("<" + tag + ">");
        // A section without an "el" array gets its tags but no elements of this kind.
        if (auto names = section.find("el"); names != section.end() && names->is_array())
            for (const TktJson& name : *names) {
                std::string elementName = JsonText(name);
                element(elementIndent, elementName, value(sheetId, elementName));
            }
        // Comparing as text accepts both the boolean true and the string "true".
        if (JsonStr(section, "rows") == "true")
            writeRows(sheetId, elementIndent);
        out_ += sectionIndent;
        line("</" + tag + ">");
    }

    // Writes the added rows group by group, a group being the keys with the same part before the
    // last "_". Within a group the order is by column, not by row: with rows 5_1 and 5_2, x0 of
    // both comes before x1 of either.
    void writeRows(const std::string& sheetId, std::string_view indent) {
        out_ += indent;
        line("<ROWS>");
        if (const TktJson* rows = sheet(sheetId)) {
            std::vector<std::string> added;
            std::vector<std::string> groups;
            for (const auto& [key, row] : rows->items()) {
                // A row that is not an object yields an empty text here and is skipped, so the
                // keys kept are all present in the row index used below.
                if (JsonStr(row, "isAddRow") != "2")
                    continue;
                added.push_back(key);
                std::string group(groupOf(key));
                if (std::find(groups.begin(), groups.end(), group) == groups.end())
                    groups.push_back(std::move(group));
            }
            sortRowKeys(groups);
            const auto& rowByKey = rowsOf(sheetId);
            std::string rowIndent = std::string(indent) + "  ";
            for (const std::string& group : groups) {
                std::vector<std::string> members;
                // A key without "_" can name a group but is not taken as a member of it.
                for (const std::string& key : added)
                    if (key.find('_') != std::string::npos && groupOf(key) == group)
                        members.push_back(key);
                sortRowKeys(members);
                for (int column = 0; column <= 14; ++column)
                    for (const std::string& key : members) {
                        const TktJson& row = *rowByKey.at(key);
                        std::string source = JsonStr(row, "x" + std::to_string(column));
                        // The column entry has the form element:member. "CT2:N1" writes element
                        // CT2 with the row's member n1; an entry without a colon writes nothing.
                        size_t colon = source.find(':');
                        if (colon == std::string::npos)
                            continue;
                        std::string elementName = source.substr(0, colon);
                        element(rowIndent, elementName,
                                JsonStr(row, tkttext::lower(source.substr(colon + 1))));
                    }
            }
        }
        out_ += indent;
        line("</ROWS>");
    }

    const TktJson& header_;
    const TktJson& tabs_;
    // Sheet id to row key to row; the inner keys and pointers refer into tabs_.
    std::unordered_map<std::string, std::unordered_map<std::string_view, const TktJson*>> rowIndex_;
    std::string out_;
};

} // namespace

// Accepts the encrypted text either bare or as the "data" member of a JSON object. Text that does
// not parse as such an object is decrypted as it stands.
TktJson TktJsonToXml::decryptDocument(std::string_view fileText, const TktCipher& cipher) {
    std::string_view text = tkttext::trimmed(fileText);
    std::string encrypted(text);
    if (std::optional<TktJson> wrapper = ParseJsonValue(text);
        wrapper && wrapper->is_object() && wrapper->contains("data"))
        encrypted = JsonStr(*wrapper, "data");
    std::optional<TktJson> parsed = ParseJsonValue(cipher.TktDecrypt(encrypted));
    if (!parsed || !parsed->is_object())
        throw TktError("Nội dung giải mã không phải JSON hợp lệ");
    TktJson document = std::move(*parsed);
    auto header = document.find("fTtc");
    auto tabs = document.find("tabs");
    // Checked here because xmlText fetches both members with at(), which throws the library's own
    // exception when one is absent.
    if (header == document.end() || !header->is_object() || tabs == document.end() || !tabs->is_object())
        throw TktError("JSON thiếu fTtc hoặc tabs");
    return document;
}

TktJson TktJsonToXml::sectionTemplate(bool circular108) {
    std::string name = circular108 ? "TKTTEMPLATE_108" : "TKTTEMPLATE";
    std::optional<TktJson> sections = ParseJsonValue(TktFile::readText(JsonResourceFile(name)));
    if (!sections || !sections->is_object())
        throw TktError("Resource JSON lỗi: " + name);
    return std::move(*sections);
}

// A missing header falls back to null, whose text is empty, and so counts as the ordinary form.
bool TktJsonToXml::isCircular108(const TktJson& document) {
    return tkttext::equalsIgnoringCase(JsonStr(document.value("fTtc", TktJson()), "mauBC"), "BCTC_108");
}

std::string TktJsonToXml::xmlText(const TktJson& document, const TktJson& sectionTemplate) {
    auto sections = sectionTemplate.find("sections");
    if (sections == sectionTemplate.end() || !sections->is_array())
        throw TktError("tktTemplate thiếu \"sections\"");
    return XmlWriter(document.at("fTtc"), document.at("tabs")).write(*sections);
}

// Orders digit keys by value and ahead of all others, which compare as plain text. No conversion
// to an integer takes place, so long keys cannot overflow.
bool TktJsonToXml::rowKeyLess(std::string_view a, std::string_view b) {
    bool aNumber = tkttext::isDigits(a);
    bool bNumber = tkttext::isDigits(b);
    if (aNumber != bNumber)
        return aNumber;
    if (!aNumber)
        return a < b;
    std::string_view x = withoutLeadingZeros(a);
    std::string_view y = withoutLeadingZeros(b);
    // Without leading zeros the shorter number is the smaller, so 9 precedes 10; at equal length
    // text order is numeric order.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// Each input character is replaced at most once, so the "&" of an inserted entity is not escaped
// again. Bytes of multi-byte UTF-8 characters never equal these ASCII marks and pass unchanged.
std::string TktJsonToXml::escaped(std::string_view text) {
    if (text.find_first_of("&<>\"'") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// With an empty xmlFile the result goes beside the input: report.tkt becomes report.XML. The
// target is opened only after the XML is complete, so a failed decryption or template leaves an
// existing file untouched.
fs::path ConvertTktJsonToXml(const fs::path& tktFile, const fs::path& xmlFile, const TktCipher& cipher) {
    TktJson document = TktJsonToXml::decryptDocument(TktFile::readText(tktFile), cipher);
    std::string xml =
        TktJsonToXml::xmlText(document, TktJsonToXml::sectionTemplate(TktJsonToXml::isCircular108(document)));
    fs::path target = xmlFile.empty() ? fs::path(tktFile).replace_extension(".XML") : xmlFile;
    TktFile::writeText(target, xml);
    return target;
}
