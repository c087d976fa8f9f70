// Times the TKT offline file on a large report: XML -> TKT document -> encrypted file text -> XML, and the
// rule check of 1,000 rules. Prints one line per step.
#include "tktcipher.h"
#include "tktjsontoxml.h"
#include "tktrulecheck.h"
#include "tktxmltojson.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kSheets = 20;
constexpr int kRowsPerSheet = 100;
constexpr int kColumns = 5; // 20 x 100 x 5 = 10,000 cells of fixed rows
constexpr int kAddedRows = 500;
constexpr int kRules = 1000;

std::string sheetId(int sheet) {
    return "4$" + std::to_string(sheet + 1);
}
std::string sectionName(int sheet) {
    return "BCTC_S" + std::to_string(sheet + 1);
}

TktJson templateRow(int sheet, int row) {
    TktJson r = TktJson::object();
    for (const char* name : {"bcvId", "bang", "ctId", "stt", "hienThi", "kieuChu", "canChinh", "kyBc"})
        r[name] = std::to_string(row);
    for (int i = 0; i < 10; ++i)
        r["c" + std::to_string(i)] = "Chỉ tiêu " + std::to_string(row);
    for (int i = 0; i < 30; ++i)
        r["n" + std::to_string(i)] = i < 10 ? TktJson("0") : TktJson();
    for (int i = 0; i < 10; ++i)
        r["p" + std::to_string(i)] = TktJson();
    r["allownegative"] = "0$";
    r["sortExp"] = std::to_string(row);
    r["mbId"] = "BCTC_108";
    for (int i = 0; i < 15; ++i)
        r["x" + std::to_string(i)] =
            i < kColumns ? "CT" + std::to_string(row) + "_N" + std::to_string(i) + ":N" + std::to_string(i)
                         : "";
    r["isAddRow"] = row == 0 ? 1 : 0;
    r["xmlTag"] = sectionName(sheet);
    r["phienBan"] = "001";
    r["bcId"] = TktJson();
    r["type"] = TktJson();
    return r;
}

struct Fixture {
    TktXmlToJson::Templates templates;
    TktJson sections = TktJson::object();
    std::string xml;
};

Fixture makeFixture() {
    Fixture f;
    f.templates.sheets = TktJson::object();
    f.templates.sectionMap = TktJson::object();
    TktJson sectionList = TktJson::array();
    f.xml = "<BCCCTT>\r\n  <TTChung>\r\n    <mauBC>BCTC_108</mauBC>\r\n    <kyBC>2025</kyBC>\r\n"
            "    <maDonvi>1.2.3</maDonvi>\r\n    <ngayLapBC>31122025</ngayLapBC>\r\n  </TTChung>\r\n"
            "  <TTBaoCao>\r\n";
    for (int s = 0; s < kSheets; ++s) {
        TktJson sheet = TktJson::object();
        TktJson elements = TktJson::array();
        f.templates.sectionMap[std::to_string(s) + sectionName(s)] = sheetId(s);
        f.xml += "    <" + sectionName(s) + ">\r\n";
        for (int row = 0; row < kRowsPerSheet; ++row) {
            sheet[std::to_string(row)] = templateRow(s, row);
            for (int c = 0; c < kColumns; ++c) {
                std::string name = "CT" + std::to_string(row) + "_N" + std::to_string(c);
                elements.push_back(name);
                f.xml += "      <" + name + ">" + std::to_string(s * 100000 + row * 10 + c) + "</" + name +
                         ">\r\n";
            }
        }
        if (s == 0)
            for (int added = 1; added <= kAddedRows; ++added) {
                char index[8];
                std::snprintf(index, sizeof index, "%03d", added % 1000);
                for (const char* column : {"C1", "N0"}) {
                    std::string name = std::string("CT0_") + index + "_" + column;
                    f.xml += "      <" + name + ">" + std::to_string(added) + "</" + name + ">\r\n";
                }
            }
        f.xml += "    </" + sectionName(s) + ">\r\n";
        f.templates.sheets[sheetId(s)] = std::move(sheet);
        sectionList.push_back({{"tag", sectionName(s)},
                               {"bang", sheetId(s)},
                               {"wrapper", "B04BCTC-TMBCTCHN"},
                               {"rows", s == 0},
                               {"el", std::move(elements)}});
    }
    f.xml += "  </TTBaoCao>\r\n</BCCCTT>\r\n";
    f.sections["sections"] = std::move(sectionList);
    return f;
}

template <typename Step> auto timed(const char* label, Step step) {
    auto start = std::chrono::steady_clock::now();
    auto result = step();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %9.2f ms\n", label, ms);
    return result;
}

} // namespace

int main() {
    Fixture f = makeFixture();
    TktCipher cipher("bench pass phrase of forty characters 01");
    std::printf("%d cells of fixed rows, %d added rows, %zu bytes of XML\n",
                kSheets * kRowsPerSheet * kColumns, kAddedRows, f.xml.size());

    TktJson doc = timed("XML -> TKT document", [&] { return TktXmlToJson::document(f.xml, f.templates); });
    std::string file =
        timed("TKT document -> encrypted text", [&] { return cipher.TktEncrypt(TktJsonText(doc)); });
    TktJson back =
        timed("encrypted text -> TKT document", [&] { return TktJsonToXml::decryptDocument(file, cipher); });
    std::string xml = timed("TKT document -> XML", [&] { return TktJsonToXml::xmlText(back, f.sections); });

    SheetSectionMap map;
    TktRules rules;
    for (int s = 0; s < kSheets; ++s)
        map.set("4$" + std::to_string(s + 1), sectionName(s));
    for (int i = 0; i < kRules; ++i) {
        std::string sheet = "{4." + std::to_string(i % kSheets + 1) + ".";
        std::string row = std::to_string(i % kRowsPerSheet);
        rules.add(sheet + row + ".n0}+" + sheet + row + ".n1}" + (i % 2 ? ">=" : "==") + sheet + row +
                      ".n2}-" + sheet + row + ".n3}+" + sheet + row + ".n4}",
                  "Quy tắc " + std::to_string(i));
    }
    pugi::xml_document parsed;
    parsed.load_string(f.xml.c_str());
    TktRuleCheckResult result = timed("rule check, 1,000 rules", [&] {
        return TktRuleCheck(rules, map).KiemTraRule(parsed.document_element());
    });
    std::printf(
        "%zu bytes of encrypted text, %zu bytes of TKT XML; rules: %d passed, %d errors, %d warnings\n",
        file.size(), xml.size(), result.passed, result.lSoLoi, result.lSoCanhBao);
    return 0;
}
