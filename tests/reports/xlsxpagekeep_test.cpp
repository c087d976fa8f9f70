// Keeping a notice's signature block on one printed page: a break goes before the block only where the rows
// above leave it straddling the end of a page, worked out from the sheet's paper, margins and fit to width.
#include "xlsxpagekeep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    int first, last;      // the block; 0: the template names none
    const char* setup;    // the pageSetup element
    double columnWidth;   // characters, ten columns
    int tallRow = 0;      // a row written 200 points high
    const char* expected; // the break's id; empty: none
};

std::string breakId(const Case& c) {
    std::string sheet = "<worksheet><sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
                        "<sheetFormatPr defaultRowHeight=\"20\"/><cols><col min=\"1\" max=\"10\" width=\"" +
                        std::to_string(c.columnWidth) +
                        "\"/></cols><sheetData/><pageMargins left=\"0.5\" right=\"0.5\" top=\"0.6\" "
                        "bottom=\"0.6\"/>" +
                        c.setup + "</worksheet>";
    std::string names = "<definedNames>";
    if (c.first > 0)
        names += "<definedName name=\"KeepTogether\">'Thông báo'!$A$" + std::to_string(c.first) + ":$J$" +
                 std::to_string(c.last) + "</definedName>";
    names += "</definedNames>";
    pugi::xml_document sheetDoc, namesDoc;
    sheetDoc.load_string(sheet.c_str());
    namesDoc.load_string(names.c_str());
    auto keep = XlsxPageKeep::For(sheetDoc.child("worksheet"), namesDoc.child("definedNames"));
    if (!keep)
        return "no keep";
    if (c.tallRow)
        keep->Row(c.tallRow, 200);
    const std::string breaks = keep->Breaks();
    const auto at = breaks.find("id=\"");
    return at == std::string::npos ? "" : breaks.substr(at + 4, breaks.find('"', at + 4) - at - 4);
}

TEST(XlsxPageKeep, ABreakGoesBeforeTheBlockOnlyWhereItWouldBeSplit) {
    // A4 landscape, 0.6" top and bottom: about 509 points of rows a page, 25 rows of 20.
    const char* landscape =
        "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\"/>";
    const char* portrait =
        "<pageSetup paperSize=\"9\" orientation=\"portrait\" fitToWidth=\"1\" fitToHeight=\"0\"/>";
    const Case cases[] = {
        {"fits below the rows above", 11, 16, landscape, 10, 0, ""},
        {"would run over the page's end", 20, 25, landscape, 10, 0, "19"},
        {"a tall row above pushes it over", 11, 16, landscape, 10, 5, "10"},
        {"taller than a page: nothing to gain", 5, 40, landscape, 10, 0, ""},
        {"on the second page, fitting", 35, 40, landscape, 10, 0, ""},
        {"on the second page, straddling", 45, 50, landscape, 10, 0, "44"},
        {"fit to width halves a wide sheet: the page holds twice the rows", 30, 35, portrait, 20, 0, ""},
        {"a narrower sheet in portrait, scaled less", 34, 39, portrait, 10, 0, "33"},
        {"fit to one page high: no break to keep from", 20, 25,
         "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"1\"/>", 10, 0,
         "no keep"},
        {"the template names no block", 0, 0, landscape, 10, 0, "no keep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakId(c), c.expected) << c.name;
}

} // namespace
