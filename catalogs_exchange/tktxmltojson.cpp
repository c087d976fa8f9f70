/*
 * Turns the text of a treasury report XML into the offline tool's JSON document and writes it to
 * disk encrypted. ConvertXmlToTktJson reads the file, picks the report model, loads the templates
 * and passes them on to a Conversion. Its scan() walks the text once and sorts what it finds into
 * header values, cells of fixed rows and added rows; its document() then lays these over the
 * templates, fixed rows first. scan() must therefore run before document(). Sheet, line and column
 * joined with "|" form the keys that tie the two steps together.
 */
#include "tktxmltojson.h"

#include "tktcipher.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tktregex.h"
#include "tkttext.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One open element on the scanner's stack.
struct TXmlFrame {
    std::string Tag;
    std::string Bang;    // sheet id in force
    bool InRows = false; // inside an element named ROWS
};

// An added detail row found in the XML: cells named CT<line>_<nnn>_<column>.
struct TDynRow {
    std::string Bang;
    std::string ParentMS;
    std::string CtIdx;
    std::vector<std::pair<std::string, std::string>> Cols; // column (lower case) -> value, in order found
};

using NameValues = std::vector<std::pair<std::string, std::string>>;

// Overwrites the value of a name already listed and otherwise appends, so a repeated name keeps
// its first position but takes its last value: a=1, b=2, a=3 gives a=3, b=2.
void setValue(NameValues& list, const std::string& name, std::string value) {
    for (auto& entry : list)
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    list.emplace_back(name, std::move(value));
}

// Members of a TKT object as the vector they are kept in. Growing it copies every member deeply (its keys are
// const), so objects are made with their room reserved and filled without the linear search of operator[].
TktJson::object_t::Container& membersOf(TktJson& object) {
    return object.get_ref<TktJson::object_t&>();
}

TktJson objectWithRoom(size_t members) {
    TktJson object = TktJson::object();
    membersOf(object).reserve(members);
    return object;
}

// Appends a member the object does not hold yet.
void appendNew(TktJson& object, const std::string& name, TktJson value) {
    membersOf(object).emplace_back(name, std::move(value));
}

// Replaces or adds a member so that it ends up last, as the tool's documents have it.
void putLast(TktJson& object, const std::string& name, TktJson value) {
    // Assigning to an existing name would leave it where it was, hence the erase: putting a last
    // in {a, b} gives {b, a}.
    object.erase(name);
    object[name] = std::move(value);
}

std::string unescaped(std::string_view text) {
    std::string out(text);
    if (out.find('&') == std::string::npos)
        return out;
    // The ampersand entity comes last so that its result is not decoded a second time: "&amp;lt;"
    // ends as "&lt;" and not as "<".
    for (auto [entity, character] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        out = tkttext::replaceAll(out, entity, character);
    return out;
}

// Joins tag names from the outermost element inwards, each followed by "/", until the path is as
// long as the prefix. The slash makes whole names match: for "BCCCTT/TTChung/" an element TTChung2
// does not qualify.
bool pathBeginsWith(const std::vector<TXmlFrame>& stack, std::string_view prefix) {
    std::string path;
    for (const auto& frame : stack) {
        if (path.size() >= prefix.size())
            break;
        path += frame.Tag;
        path += '/';
    }
    return path.starts_with(prefix);
}

bool isNumberColumn(std::string_view name) {
    return name.size() >= 2 && name[0] == 'n' && tkttext::isDigits(name.substr(1));
}

// The text made fit to be one part of a file name: separators and control characters become "_".
std::string fileNamePart(std::string_view text) {
    std::string out(text);
    // Without the cast, a byte of a multi-byte UTF-8 letter is negative where char is signed,
    // would count as below 32 and turn into "_".
    for (char& c : out)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            c = '_';
    return out;
}

// Sections the conversion always knows, whatever the map file says.
using SectionSheet = std::pair<const char*, const char*>;
constexpr SectionSheet kFixedSections108[] = {{"B01BCTC-THTCHN", "1$1"},
                                              {"B02BCTC-KQHDHN", "2$1"},
                                              {"B03BCTC-LCTTHN", "3$1"},
                                              {"B04ABCTC-TMBTC", "5$1"},
                                              {"B05BCTC-TDTTSTHN", "6$1"}};
constexpr SectionSheet kFixedSections24[] = {
    {"BCTHTC", "1$1"}, {"BCKQHD", "2$1"}, {"BCLCTT", "3$1"}, {"TMCT_TSKCHT", "5$1"}, {"BCTDTST_I", "6$1"}};

// The working data of one conversion.
class Conversion {
public:
    Conversion(const TktXmlToJson::Templates& templates, bool circular108) : templates_(templates) {
        static const TktRegex leadingDigits("^\\d+");
        for (const auto& [name, sheet] : templates.sectionMap.items()) {
            // The number in front is dropped, so "12ABC" is stored as "ABC". A name of digits
            // alone is skipped, and of two names differing just in their number the later one
            // wins.
            std::string section = leadingDigits.replaceAll(name, "");
            if (!section.empty())
                sectionMap_[section] = JsonText(sheet);
        }
        for (const auto& [section, sheet] :
             circular108 ? std::span(kFixedSections108) : std::span(kFixedSections24))
            sectionMap_[section] = sheet;
    }

    void scan(std::string_view xml) {
        std::vector<TXmlFrame> stack;
        size_t pos = 0;
        for (;;) {
            size_t open = xml.find('<', pos);
            if (open == std::string_view::npos)
                break;
            size_t close = xml.find('>', open + 1);
            if (close == std::string_view::npos)
                break;
            std::string_view tag = xml.substr(open + 1, close - open - 1);
            pos = close + 1;
            if (tag.starts_with('!') || tag.starts_with('?'))
                continue;
            if (tag.starts_with('/')) {
                // The name in a closing tag is not compared: the tag ends the innermost open
                // element, and a surplus one is ignored while the stack is empty.
                if (!stack.empty())
                    stack.pop_back();
                continue;
            }
            bool selfClosing = tag.ends_with('/');
            TXmlFrame frame;
            frame.Tag = selfClosing ? tkttext::trimmed(tag.substr(0, tag.size() - 1)) : tag;
            auto mapped = sectionMap_.find(frame.Tag);
            // A mapped element switches to its own sheet; an unmapped one inherits the sheet of
            // the element around it, which is how cells deep inside a section find theirs. An
            // unmapped outermost element has no sheet, and takeCell drops such cells.
            frame.Bang = mapped != sectionMap_.end() ? mapped->second
                         : stack.empty()             ? std::string()
                                                     : stack.back().Bang;
            frame.InRows = (!stack.empty() && stack.back().InRows) || frame.Tag == "ROWS";
            if (!selfClosing)
                stack.push_back(frame);

            // The text runs up to the next "<", but pos stays put so that the next turn finds that
            // tag. Text after a closing tag is passed over, since that branch does not get here.
            size_t next = xml.find('<', pos);
            std::string_view text = tkttext::trimmed(
                xml.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
            if (text.empty())
                continue;
            std::string value = unescaped(text);
            takeCell(frame.Tag, value, frame.Bang);
            if (pathBeginsWith(stack, "BCCCTT/TTChung/"))
                header_[tkttext::lower(frame.Tag)] = value;
        }
    }

    TktJson document() const {
        TktJson doc = TktJson::object();
        doc["fTtc"] = header();
        TktJson tabs = sheets();
        addDynamicRows(tabs);
        doc["tabs"] = std::move(tabs);
        doc["fError"] = TktJson::array();
        return doc;
    }

private:
    void takeCell(const std::string& name, const std::string& text, const std::string& sheet) {
        if (sheet.empty() || !name.starts_with("CT"))
            return;
        static const TktRegex addedRowCell("^CT(.+)_(\\d{3})_([A-Z][A-Z0-9]*)$");
        static const TktRegex fixedRowCell("^CT(.+)_([A-Z][A-Z0-9]*)$");
        std::vector<std::string_view> groups;
        if (addedRowCell.search(name, groups)) {
            std::string line(groups[1]);
            std::string ctIdx = line + "_" + std::string(groups[2]);
            std::string key = sheet + "|" + ctIdx;
            // dynRows_.size() is the position a new row is about to take; for a known key it is
            // ignored and the cell joins the earlier row.
            auto [it, added] = dynIndex_.try_emplace(key, dynRows_.size());
            if (added)
                dynRows_.push_back(TDynRow{sheet, line, ctIdx, {}});
            setValue(dynRows_[it->second].Cols, tkttext::lower(groups[3]), text);
        } else if (fixedRowCell.search(name, groups)) {
            cells_[sheet + "|" + std::string(groups[1]) + "|" + tkttext::lower(groups[2])] = text;
        }
    }

    std::string headerValue(std::string_view name) const {
        auto it = header_.find(tkttext::lower(name));
        return it == header_.end() ? std::string() : it->second;
    }

    TktJson header() const {
        TktJson h = TktJson::object();
        std::string phienBan = headerValue("phienBan");
        h["phienBan"] = phienBan.empty() ? "001" : phienBan;
        h["mauBC"] = headerValue("mauBC");
        h["loaiBc"] = headerValue("mauBC");
        h["tenBC"] = headerValue("tenBC");
        h["kyBc"] = headerValue("kyBC");
        h["maDonvi"] = tkttext::upper(headerValue("maDonvi"));
        for (const char* name :
             {"tenDonVi", "ngayLapBC", "nguoiLapBC", "ngayKy", "nguoiKy", "nguoiKsoat", "lyDoLoi"})
            h[name] = headerValue(name);
        h["trangThai"] = "TC1";
        h["versionD"] = templates_.version;
        // Falls back to the circular 24 code, in line with isCircular108, which answers false for
        // an XML that names no model. putLast moves both members behind versionD.
        if (h["mauBC"].get_ref<const std::string&>().empty()) {
            putLast(h, "mauBC", "BCTC_24");
            putLast(h, "loaiBc", "BCTC_24");
        }
        return h;
    }

    TktJson sheets() const {
        TktJson tabs = objectWithRoom(templates_.sheets.size() + dynRows_.size());
        for (const auto& [sheetId, sheetTemplate] : templates_.sheets.items()) {
            if (!sheetTemplate.is_object())
                continue;
            TktJson sheet = objectWithRoom(sheetTemplate.size() + addedRowsIn(sheetId));
            for (const auto& [rowKey, rowTemplate] : sheetTemplate.items()) {
                if (!rowTemplate.is_object())
                    continue;
                TktJson row = objectWithRoom(rowTemplate.size());
                for (const auto& [member, value] : rowTemplate.items())
                    appendNew(row, member, isNumberColumn(member) ? TktJson("0") : CloneJson(value));
                std::string prefix = sheetId + "|" + rowKey + "|";
                // Keys are sorted, so the cells of one row lie together from lower_bound on. The
                // bar ending the prefix keeps row 110 from taking cells of row 1100, and the
                // column is what follows the last bar. Cells whose row the template lacks are not
                // picked up.
                for (auto it = cells_.lower_bound(prefix);
                     it != cells_.end() && it->first.starts_with(prefix); ++it)
                    putLast(row, it->first.substr(it->first.rfind('|') + 1), it->second);
                appendNew(sheet, rowKey, std::move(row));
            }
            appendNew(tabs, sheetId, std::move(sheet));
        }
        return tabs;
    }

    // Null means that the sheet or the row has no template; addedRow then works from its fixed
    // members and the XML columns alone. A row template that is not an object stops the
    // conversion.
    const TktJson* templateRow(const TDynRow& dyn) const {
        auto sheet = templates_.sheets.find(dyn.Bang);
        if (sheet == templates_.sheets.end() || !sheet->is_object())
            return nullptr;
        auto row = sheet->find(dyn.ParentMS);
        if (row == sheet->end())
            return nullptr;
        if (!row->is_object())
            throw TktError("Mẫu dòng " + dyn.ParentMS + " của bảng " + dyn.Bang +
                           " không phải đối tượng JSON");
        return &*row;
    }

    size_t addedRowsIn(const std::string& sheetId) const {
        return static_cast<size_t>(std::count_if(dynRows_.begin(), dynRows_.end(),
                                                 [&](const TDynRow& dyn) { return dyn.Bang == sheetId; }));
    }

    static TktJson addedRow(const TDynRow& dyn, const TktJson* rowTemplate) {
        TktJson row = objectWithRoom((rowTemplate ? rowTemplate->size() : 0) + 5 + dyn.Cols.size());
        long long stt = 0;
        if (rowTemplate) {
            for (const auto& [member, value] : rowTemplate->items()) {
                char first = member.empty() ? '\0' : member[0];
                std::string text = JsonText(value);
                if (first == 'c' || first == 'n' || (first == 'p' && member != "phienBan"))
                    appendNew(row, member, "");
                else if (first == 'x' && !text.empty())
                    appendNew(row, member, tkttext::replaceFirst(text, dyn.ParentMS, dyn.CtIdx));
                else
                    appendNew(row, member, CloneJson(value));
            }
            stt = tkttext::toInt64(JsonStr(*rowTemplate, "stt"));
        }
        putLast(row, "id", 0);
        putLast(row, "ctId", dyn.CtIdx);
        // One more than the number in the parent's template, so 5 gives 6; without a template it
        // is 1.
        putLast(row, "stt", stt + 1);
        putLast(row, "isAddRow", 2);
        putLast(row, "hienThi", 1);
        // The XML's columns go in last so that they replace the blanks set above.
        for (const auto& [column, value] : dyn.Cols)
            putLast(row, column, value);
        return row;
    }

    void addDynamicRows(TktJson& tabs) const {
        for (const TDynRow& dyn : dynRows_) {
            if (!tabs.contains(dyn.Bang))
                tabs[dyn.Bang] = TktJson::object();
            TktJson& sheet = tabs[dyn.Bang];
            // Built from the template and not from the parent row in tabs, so values the XML gave
            // the parent do not carry over.
            TktJson row = addedRow(dyn, templateRow(dyn));
            putLast(sheet, dyn.CtIdx, std::move(row));
        }
    }

    // A reference, so the templates must outlive the object.
    const TktXmlToJson::Templates& templates_;
    std::unordered_map<std::string, std::string> sectionMap_;
    std::unordered_map<std::string, std::string> header_; // lower-case name -> last value
    // Must stay sorted: sheets() reads a row's cells as one run of keys.
    std::map<std::string, std::string> cells_;            // sheet|line|column -> value
    std::vector<TDynRow> dynRows_;
    // Positions are stored because pointers into dynRows_ would break when the vector grows.
    std::unordered_map<std::string, size_t> dynIndex_; // sheet|CtIdx -> position in dynRows_
};

} // namespace

// Looks at the raw text because the templates must be chosen before a scan can start. The first
// match decides, in upper or lower case; with no match the answer is false, which means circular
// 24.
bool TktXmlToJson::isCircular108(std::string_view xmlText) {
    static const TktRegex model("<mauBC>\\s*([^<\\s]+)\\s*</mauBC>");
    std::vector<std::string_view> groups;
    return model.search(xmlText, groups) && tkttext::equalsIgnoringCase(groups[1], "BCTC_108");
}

TktXmlToJson::Templates TktXmlToJson::loadTemplates(bool circular108, const fs::path& templateFolder) {
    Templates templates;
    // These loads stand outside the try block below, so an exception from them reaches the caller;
    // the version alone has a default.
    if (!templateFolder.empty()) {
        templates.sheets = LoadJsonFile(templateFolder / "tmbctcth.json");
        templates.sectionMap = LoadJsonFile(templateFolder / "mapXmlHeader.json");
    } else {
        templates.sheets = LoadJsonResource(circular108 ? "TMBCTCTH_108" : "TMBCTCTH");
        templates.sectionMap = LoadJsonResource(circular108 ? "MAPXMLHEADER_108" : "MAPXMLHEADER");
    }
    // The version is a courtesy for the tool: when it cannot be read the default stands.
    try {
        if (templateFolder.empty()) {
            templates.version = JsonStr(LoadJsonResource("VERSIONDATA"), "phienBan");
        } else if (fs::path file = templateFolder / ".." / "versionData.json"; fs::exists(file)) {
            templates.version = JsonStr(LoadJsonFile(file), "phienBan");
        }
    } catch (const std::exception&) {
    }
    return templates;
}

TktJson TktXmlToJson::document(std::string_view xmlText, const Templates& templates) {
    Conversion conversion(templates, isCircular108(xmlText));
    conversion.scan(xmlText);
    return conversion.document();
}

std::string TktXmlToJson::fileName(const TktJson& header) {
    static const TktRegex dashes("--+");
    std::string name = fileNamePart(JsonStr(header, "kyBc")) + "-" + fileNamePart(JsonStr(header, "loaiBc")) +
                       "-" + fileNamePart(JsonStr(header, "maDonvi")) + "-" +
                       fileNamePart(JsonStr(header, "ngayLapBC")) + ".json";
    // An empty part leaves two dashes side by side: "Q1", "BCTC_24", "" and "5" give
    // "Q1-BCTC_24--5.json", which becomes "Q1-BCTC_24-5.json".
    return dashes.replaceAll(name, "-");
}

fs::path TktXmlToJson::defaultFolder(const TktJson& header) {
    const char* home = std::getenv("HOME");
    fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / "data" / fileNamePart(tkttext::upper(JsonStr(header, "maDonvi")));
}

fs::path ConvertXmlToTktJson(const fs::path& xmlFile, const fs::path& outputFolder,
                             const fs::path& templateFolder, const TktCipher& cipher) {
    std::string xml = TktFile::readText(xmlFile);
    TktJson doc = TktXmlToJson::document(
        xml, TktXmlToJson::loadTemplates(TktXmlToJson::isCircular108(xml), templateFolder));
    const TktJson& header = doc["fTtc"];
    fs::path folder = outputFolder.empty() ? TktXmlToJson::defaultFolder(header) : outputFolder;
    std::error_code ec;
    // The error code keeps this call from throwing; the directory test after it decides, so a
    // folder that already exists passes.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder))
        throw TktError("Không tạo được thư mục " + folder.string());
    fs::path file = fs::absolute(folder / TktXmlToJson::fileName(header));
    // Conversion and encryption are complete before writeText is called, so an exception from
    // either leaves no file behind.
    TktFile::writeText(file, cipher.TktEncrypt(TktJsonText(doc)));
    return file;
}
