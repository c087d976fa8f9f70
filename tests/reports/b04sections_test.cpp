/*
 * Checks how the lines of the notes and of C08 are shared out among the sections of their
 * templates. Each test loads a small in-memory table, lets NotesSections split it and compares the
 * codes that each section received. No database, form or document is involved. A section holds row
 * numbers and not copies, so it can be read only together with the table it was split from.
 */
#include "notessections.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

// The codes of the rows a section got, in order.
std::vector<std::string> codes(const TWzKbmMemTable& lines, const DocxTemplate::SectionRows& section) {
    // Reads column 0 as the code, so ma_ct must be the first field of the table.
    std::vector<std::string> result;
    for (int r : section.rows)
        result.push_back(lines.RowAt(r)[0].toText());
    return result;
}

TEST(B04Sections, ASectionTakesTheLongerCodesThatExtendItsOwnButNoSubLines) {
    TWzKbmMemTable lines;
    lines.LoadRows({field("ma_ct"), field("ma_ct0")},
                   {{Value("302"), Value()},
                    {Value("3021"), Value()},
                    {Value("30211"), Value()},
                    {Value("30211"), Value()}, // a second customer of the line
                    {Value("302110"), Value("30211")},
                    {Value("3021A"), Value()},
                    {Value("3022"), Value()},
                    {Value("30221"), Value()},
                    {Value("6"), Value()},
                    {Value("61"), Value()}});
    TWzKbmMemTable sections;
    // Listed out of code order and with 302 enclosing 3021: a line may belong to both, as 30211
    // does.
    sections.LoadRows({field("MA_CT")}, {{Value("3021")}, {Value("302")}, {Value("303")}, {Value("6")}});
    const auto split = NotesSections::Split(lines, sections);
    ASSERT_EQ(split.size(), 4u);
    // 3021 itself is left out, and so is 302110, whose ma_ct0 names a parent.
    EXPECT_EQ(codes(lines, split.at("3021")), (std::vector<std::string>{"30211", "30211", "3021A"}));
    EXPECT_EQ(codes(lines, split.at("302")),
              (std::vector<std::string>{"3021", "30211", "30211", "3021A", "3022", "30221"}));
    EXPECT_TRUE(split.at("303").rows.empty());
    EXPECT_EQ(codes(lines, split.at("6")), (std::vector<std::string>{"61"}));
}

TEST(B04Sections, C08BandsEndAt403And421And439ByteByByte) {
    TWzKbmMemTable lines;
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (const char* code :
         {"400", "403", "4030", "404", "410", "421", "4210", "422", "439", "4391", "44", "440"})
        rows.push_back({Value(code), Value(code)});
    rows.push_back({Value("402"), Value()}); // no code of its own: not printed
    lines.LoadRows({field("ma_ct"), field("ma_hieu")}, std::move(rows));
    const auto bands = NotesSections::C08Bands(lines);
    EXPECT_EQ(codes(lines, bands.at("db01")), (std::vector<std::string>{"400", "403"}));
    // Compared as text, "4030" comes after "403" and before "404", so it opens the second band. In
    // the same way "4391" and "44" come after "439" and fall outside the third.
    EXPECT_EQ(codes(lines, bands.at("db02")), (std::vector<std::string>{"4030", "404", "410", "421"}));
    EXPECT_EQ(codes(lines, bands.at("db03")), (std::vector<std::string>{"4210", "422", "439"}));
}

} // namespace
