#pragma once
#include "datetime.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TreasuryLineCodes;
class TWzKbmMemTable;
class Value;

// What TTChung says about the report; texts as the dialog's boxes hold them (trimmed here).
struct TreasuryHeader {
    int year = 0;
    std::string chapter;
    std::string area;
    std::string unit;
    std::string unitName;
    std::optional<Date> reportDate;
    std::optional<Date> signDate;
    std::string preparer;
    std::string head;       // nguoiKy
    std::string controller; // nguoiKsoat
};

// Builds the treasury XML of circular 108 (model BCTC_108) from the consolidated reports' result sets: root
// BCCCTT with the header TTChung and, under TTBaoCao, one section element per report in the order the
// writers are called. Every writer skips rows whose trimmed ma_ct is blank or not in the line-code table
// under its report key. Amounts are rounded half away from zero to whole numbers; a null amount is written
// as 0. One thread at a time; the line-code table must outlive the builder.
class TreasuryXmlBuilder {
public:
    static constexpr const char* kModel = "BCTC_108";
    static constexpr const char* kB04Section = "B04BCTC-TMBCTCHN";
    static constexpr const char* kC08Section = "C08-CCTT";

    explicit TreasuryXmlBuilder(const TreasuryLineCodes& codes);

    // A new document holding only the header and an empty TTBaoCao.
    void Start(const TreasuryHeader& header);

    // B01, B02, B03 (keys 1 to 3): SO_CUOI as N0 and SO_DAU as N1, each when the result has it.
    void WriteN0N1(const char* section, int key, const TWzKbmMemTable& result);
    // B04 notes: the 54 note sections first (empty), then each line by its section's writer kind.
    void WriteB04(const TWzKbmMemTable& result);
    // B04A: COT1 to COT7 as N0 to N6 and TONG_CONG as N7.
    void WriteB04A(const TWzKbmMemTable& result);
    // B05: the seven net-asset columns as N0 to N6.
    void WriteB05(const TWzKbmMemTable& result);
    // C08: its sections in the order of their first lines; SO_CUOI (required: TreasuryError without it) as N0
    // and SO_DAU as N1.
    void WriteC08(const TWzKbmMemTable& result);

    // The reason for accepting a report with warnings, into lyDoLoi.
    void SetReason(std::string_view reason);

    const pugi::xml_document& Document() const { return document_; }
    // The file's bytes: UTF-8 with byte-order mark, no declaration, CR LF line ends, two spaces of indent per
    // level, empty elements as a pair of tags.
    std::string Text() const;
    // Writes Text() under a temporary name beside `file` and renames it, so a failure leaves nothing
    // half-written; raises TreasuryError "Không ghi được file <name>: <reason>".
    void Save(const std::filesystem::path& file) const;

    // The first child element of `parent` named `name` ignoring letter case gets the text; with none, an
    // element of that name and text is appended.
    static void SetChildText(pugi::xml_node parent, std::string_view name, std::string_view text);
    static void SetChildInt(pugi::xml_node parent, std::string_view name, std::int64_t value);
    // An amount as the file writes it: null 0, numbers rounded half away from zero.
    static std::int64_t Amount(const Value& value);
    // "ddmmyyyy", empty without a date.
    static std::string DateText(const std::optional<Date>& date);

private:
    pugi::xml_node section(pugi::xml_node parent, const char* name);
    pugi::xml_node report_;  // TTBaoCao
    pugi::xml_node general_; // TTChung

    const TreasuryLineCodes& codes_;
    pugi::xml_document document_;
};
