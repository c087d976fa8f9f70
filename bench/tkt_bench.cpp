// Times the TKT offline file on a large report: XML -> TKT document -> encrypted file text -> XML, and the
// rule check of 1,000 rules. Prints one line per step. --small: 4 sheets of 25 rows, 50 added rows, 100
// rules.
#include "benchsupport.h"
#include "tktcipher.h"
#include "tktjsontoxml.h"
#include "tktrulecheck.h"
#include "tktxmltojson.h"

#include <pugixml.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Both the XML cells and the x fields of templateRow count up to this. The rules in run() spell
// out n0 to n4 by hand, so they must change with it.
constexpr int kColumns = 5; // 20 sheets x 100 rows x 5 = 10,000 cells of fixed rows

// The defaults run whenever a Sizes is built, and run() builds one only after main has handed the
// arguments to BenchMode.
struct Sizes {
    int sheets = BenchMode::pick(20, 4);
    int rowsPerSheet = BenchMode::pick(100, 25);
    int addedRows = BenchMode::pick(500, 50);
    int rules = BenchMode::pick(1000, 100);
};

// Turns the zero-based sheet index into a one-based id, so sheet 0 is "4$1". run() spells the same
// form again when it fills its map, so both must agree.
std::string sheetId(int sheet) {
    return "4$" + std::to_string(sheet + 1);
}
std::string sectionName(int sheet) {
    return "BCTC_S" + std::to_string(sheet + 1);
}

// One template row with the full set of columns. The row number is the text of most fields, so row
// 7 has stt "7" and c0 "Chỉ tiêu 7".
TktJson templateRow(int sheet, int row) {
    TktJson r = TktJson::object();
    for (const char* name : {"bcvId", "bang", "ctId", "stt", "hienThi", "kieuChu", "canChinh", "kyBc"})
        r[name] = std::to_string(row);
    for (int i = 0; i < 10; ++i)
        r["c" + std::to_string(i)] = "Chỉ tiêu " + std::to_string(row);
    // The first ten n fields hold the text "0" and the other twenty a default TktJson. Both arms
    // are wrapped in TktJson because the conditional needs one common type.
    for (int i = 0; i < 30; ++i)
        r["n" + std::to_string(i)] = i < 10 ? TktJson("0") : TktJson();
    for (int i = 0; i < 10; ++i)
        r["p" + std::to_string(i)] = TktJson();
    r["allownegative"] = "0$";
    r["sortExp"] = std::to_string(row);
    r["mbId"] = "BCTC_108";
    // For row 7, x0 is "CT7_N0:N0" and x4 is "CT7_N4:N4"; x5 to x14 are empty. The part before the
    // colon must equal the element name that makeFixture writes for the same cell.
    for (int i = 0; i < 15; ++i)
        r["x" + std::to_string(i)] =
            i < kColumns ? "CT" + std::to_string(row) + "_N" + std::to_string(i) + ":N" + std::to_string(i)
                         : "";
    // Row 0 alone is marked as the add row, which is why the added elements in makeFixture start
    // with CT0.
    r["isAddRow"] = row == 0 ? 1 : 0;
    r["xmlTag"] = sectionName(sheet);
    r["phienBan"] = "001";
    r["bcId"] = TktJson();
    r["type"] = TktJson();
    return r;
}

// Templates and XML feed the way into the TKT document, sections the way back to XML. All three
// describe the same sheets, so they are built together.
struct Fixture {
    TktXmlToJson::Templates templates;
    TktJson sections = TktJson::object();
    std::string xml;
};

Fixture makeFixture(const Sizes& size) {
    Fixture f;
    f.templates.sheets = TktJson::object();
    f.templates.sectionMap = TktJson::object();
    TktJson sectionList = TktJson::array();
    f.xml = "<BCCCTT>\r\n  <TTChung>\r\n    <mauBC>BCTC_108</mauBC>\r\n    <kyBC>2025</kyBC>\r\n"
            "    <maDonvi>1.2.3</maDonvi>\r\n    <ngayLapBC>31122025</ngayLapBC>\r\n  </TTChung>\r\n"
            "  <TTBaoCao>\r\n";
    for (int s = 0; s < size.sheets; ++s) {
        TktJson sheet = TktJson::object();
        TktJson elements = TktJson::array();
        // The key joins the zero-based index and the one-based section name without a separator:
        // sheet 0 gives "0BCTC_S1", mapped to "4$1".
        f.templates.sectionMap[std::to_string(s) + sectionName(s)] = sheetId(s);
        f.xml += "    <" + sectionName(s) + ">\r\n";
        for (int row = 0; row < size.rowsPerSheet; ++row) {
            sheet[std::to_string(row)] = templateRow(s, row);
            for (int c = 0; c < kColumns; ++c) {
                std::string name = "CT" + std::to_string(row) + "_N" + std::to_string(c);
                elements.push_back(name);
                // Each fixed cell gets its own number: sheet index 2, row 7, column 3 gives
                // 200073. That holds while there are at most 10 columns and fewer than 10,000 rows
                // a sheet.
                f.xml += "      <" + name + ">" + std::to_string(s * 100000 + row * 10 + c) + "</" + name +
                         ">\r\n";
            }
        }
        if (s == 0)
            for (int added = 1; added <= size.addedRows; ++added) {
                char index[8];
                // Pads to three digits, so the first added row yields CT0_001_C1 and CT0_001_N0.
                // The remainder keeps the index at three digits; names stay distinct up to 999
                // added rows.
                std::snprintf(index, sizeof index, "%03d", added % 1000);
                for (const char* column : {"C1", "N0"}) {
                    std::string name = std::string("CT0_") + index + "_" + column;
                    f.xml += "      <" + name + ">" + std::to_string(added) + "</" + name + ">\r\n";
                }
            }
        f.xml += "    </" + sectionName(s) + ">\r\n";
        f.templates.sheets[sheetId(s)] = std::move(sheet);
        // Only the first sheet is flagged as having rows, matching where the added elements went.
        // The el list names the fixed cells alone, not the added ones.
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

// Runs the step once, prints its time and hands the result on by value, so steps can be chained.
// The step must return something; a void one would not compile.
template <typename Step> auto timed(const std::string& label, Step step) {
    const auto start = BenchClock::now();
    auto result = step();
    std::printf("%-44s %9.2f ms\n", label.c_str(), msSince(start));
    return result;
}

void run() {
    const Sizes size;
    Fixture f = makeFixture(size);
    TktCipher cipher("bench pass phrase of forty characters 01");
    std::printf("%d cells of fixed rows, %d added rows, %zu bytes of XML\n",
                size.sheets * size.rowsPerSheet * kColumns, size.addedRows, f.xml.size());

    TktJson doc = timed("XML -> TKT document", [&] { return TktXmlToJson::document(f.xml, f.templates); });
    // Turning the document into text happens inside the step, so its cost counts as part of the
    // encryption time.
    std::string file =
        timed("TKT document -> encrypted text", [&] { return cipher.TktEncrypt(TktJsonText(doc)); });
    TktJson back =
        timed("encrypted text -> TKT document", [&] { return TktJsonToXml::decryptDocument(file, cipher); });
    // Compares whole documents outside the timed steps, so a broken round trip ends the run before
    // the XML is written back.
    expect(back == doc, "the encrypted file did not give the TKT document back");
    std::string xml = timed("TKT document -> XML", [&] { return TktJsonToXml::xmlText(back, f.sections); });

    SheetSectionMap map;
    TktRules rules;
    for (int s = 0; s < size.sheets; ++s)
        map.set("4$" + std::to_string(s + 1), sectionName(s));
    // Rule 0 reads {4.1.0.n0}+{4.1.0.n1}=={4.1.0.n2}-{4.1.0.n3}+{4.1.0.n4}; odd rules use >=
    // instead. At full size sheet and row repeat together every 100 rules, so 1,000 rules hold 100
    // distinct expressions.
    for (int i = 0; i < size.rules; ++i) {
        std::string sheet = "{4." + std::to_string(i % size.sheets + 1) + ".";
        std::string row = std::to_string(i % size.rowsPerSheet);
        rules.add(sheet + row + ".n0}+" + sheet + row + ".n1}" + (i % 2 ? ">=" : "==") + sheet + row +
                      ".n2}-" + sheet + row + ".n3}+" + sheet + row + ".n4}",
                  "Quy tắc " + std::to_string(i));
    }
    // Parsed before the clock starts, so the step measures the check alone. The element passed to
    // it is only a handle into this document, which must stay alive meanwhile.
    pugi::xml_document parsed;
    parsed.load_string(f.xml.c_str());
    TktRuleCheckResult result = timed("rule check, " + thousands(size.rules) + " rules", [&] {
        return TktRuleCheck(rules, map).KiemTraRule(parsed.document_element());
    });
    // Failed rules are expected here: row 0 of the first sheet has 0+1 against 2-3+4. What must
    // hold is that the four counts add up to the number of rules.
    expect(result.passed + result.skipped + result.lSoLoi + result.lSoCanhBao == size.rules,
           "the rule check did not count every rule");
    std::printf(
        "%zu bytes of encrypted text, %zu bytes of TKT XML; rules: %d passed, %d errors, %d warnings\n",
        file.size(), xml.size(), result.passed, result.lSoLoi, result.lSoCanhBao);
    std::printf("load average: %s\n", loadAverage().c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Must come before run(), whose sizes depend on the mode.
    const BenchMode mode(argc, argv);
    try {
        run();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
