/*
 * Checks UpperChar against the Unicode data installed on the machine. One test walks the 16-bit
 * codes and demands that each change UpperChar makes agrees with that data, then pins the number
 * of mappings and pages; the other spells out single letters. The comparison runs one way: a
 * mapping that only the installed data holds is no failure in itself, so a mapping lost from the
 * table shows in the fixed counts.
 */
#include "uppercasetable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Simple upper-case mappings of the installed Unicode data (field 12 of UnicodeData.txt).
std::map<char32_t, char32_t> installedUpperCase() {
    std::map<char32_t, char32_t> mappings;
    // If the file cannot be opened, no line is read and the map comes back empty, which the test
    // reports as a missing package.
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::string line;
    while (std::getline(data, line)) {
        std::stringstream fields(line);
        std::string field;
        std::string code;
        std::string upper;
        for (int i = 0; std::getline(fields, field, ';'); ++i) {
            if (i == 0)
                code = field;
            if (i == 12)
                upper = field;
        }
        // Characters without an upper case have an empty field and stay out of the map. Codes are
        // hexadecimal: 0061 with 0041 gives 'a' to 'A'.
        if (!upper.empty())
            mappings[char32_t(std::stoul(code, nullptr, 16))] = char32_t(std::stoul(upper, nullptr, 16));
    }
    return mappings;
}

TEST(UpperCaseTable, HoldsTheUnicode4MappingsOfItsPages) {
    const std::map<char32_t, char32_t> installed = installedUpperCase();
    ASSERT_FALSE(installed.empty()) << "package unicode-data is missing";
    int mappings = 0;
    std::set<int> pages;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t upper = UpperChar(char16_t(c));
        if (upper == c)
            continue;
        ++mappings;
        // A page is 64 codes: 0x61 falls into page 1, 0xE0 into page 3.
        pages.insert(int(c >> 6));
        const auto found = installed.find(c);
        ASSERT_NE(found, installed.end()) << std::hex << int(c);
        EXPECT_EQ(found->second, char32_t(upper)) << std::hex << int(c);
    }
    EXPECT_EQ(mappings, 723);
    EXPECT_EQ(pages.size(), 31u);
}

TEST(UpperCaseTable, KnownLetters) {
    const std::map<char16_t, char16_t> cases = {
        {u'a', u'A'},
        {u'z', u'Z'},
        {u'A', u'A'},
        {u'1', u'1'},
        {u'\u00E0', u'\u00C0'},
        {u'\u0111', u'\u0110'},
        {u'\u01A1', u'\u01A0'},
        {u'\u01B0', u'\u01AF'},
        {u'\u1EA1', u'\u1EA0'},
        {u'\u1EF9', u'\u1EF8'},
        {u'\u1F80', u'\u1F88'},
        {u'\u0430', u'\u0410'},
        {u'\u24D0', u'\u24B6'},
        {u'\uFF41', u'\uFF21'},
        {u'\u00DF', u'\u00DF'},
        // Added after Unicode 4.0, or outside the table's pages: unchanged.
        {u'\u0250', u'\u0250'},
        {u'\u0180', u'\u0180'},
        {u'\u2C61', u'\u2C61'},
        {u'\uA641', u'\uA641'},
    };
    for (const auto& [lower, upper] : cases)
        EXPECT_EQ(int(UpperChar(lower)), int(upper)) << std::hex << int(lower);
}

} // namespace
