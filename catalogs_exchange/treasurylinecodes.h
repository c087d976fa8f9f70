#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The constant tables of the treasury XML export under circular 108, shipped as
// data/treasury/linecodes_108.json: the line codes of the consolidated reports with the section element and
// element stem each one writes, the B04 note sections in the order they appear, the writer kind of each
// section and the B05 columns. A file holding the tool's full table replaces the shipped one without any
// change to the program.
class TreasuryLineCodes {
public:
    // Report keys of the line-code table.
    enum Key { AnyKey = 0, B01 = 1, B02 = 2, B03 = 3, B04 = 4, B04A = 5, B05 = 6, C08 = 7 };

    struct Row {
        std::string code;
        std::string section;
        std::string stem;
        int key = 0;
    };
    struct Found {
        bool found = false;
        std::string section; // empty when not found
        std::string stem;
    };

    // Raises TktError naming the file when it cannot be read or is not of that shape.
    static TreasuryLineCodes load(const std::filesystem::path& file);
    // The table shipped with the program, loaded once: <data folder>/treasury/linecodes_108.json.
    static const TreasuryLineCodes& shipped();
    static std::filesystem::path shippedFile();

    // The first row in table order whose code equals the trimmed `code` exactly and whose key is `key`
    // (AnyKey matches every key).
    Found FindLineCode(std::string_view code, int key) const;
    // The writer kind of a B04 section; -1 for a name not in the table.
    int SectionKind(std::string_view section) const;

    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<std::string>& B04SectionList() const { return b04Sections_; }
    const std::vector<std::string>& B05Columns() const { return b05Columns_; }

    void addRow(Row row);
    void setB04Sections(std::vector<std::string> sections) { b04Sections_ = std::move(sections); }
    void setSectionKind(std::string section, int kind) { kinds_[std::move(section)] = kind; }
    void setB05Columns(std::vector<std::string> columns) { b05Columns_ = std::move(columns); }

private:
    std::vector<Row> rows_;
    // (key, code) -> first row of that code under that key; code -> first row of any key.
    std::unordered_map<std::string, std::size_t> byKeyAndCode_;
    std::unordered_map<std::string, std::size_t> byCode_;
    std::vector<std::string> b04Sections_;
    std::unordered_map<std::string, int> kinds_;
    std::vector<std::string> b05Columns_;
};
