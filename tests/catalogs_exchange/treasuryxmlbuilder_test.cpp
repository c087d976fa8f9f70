/*
 * Checks the treasury XML export from three sides: the table that maps a line code and report key
 * to a section and tag stem, the builder that turns result tables into an XML document, and the
 * rules for file names. The builder tests mostly follow one path: Start with a header, Write calls
 * fed with in-memory tables, then a look at Text, Document or the saved file. One test compares
 * the complete output with a stored golden file. The others each pin a narrower rule, such as
 * rounding, tag names matched without regard to case, or cleanup after a failed save.
 */
#include "tktfile.h"
#include "treasuryerror.h"
#include "treasuryfilename.h"
#include "treasurylinecodes.h"
#include "treasuryxmlbuilder.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(ZARED4_TEST_FIXTURES) / "treasury" / "golden.xml";

Value amount(const char* text) {
    return Decimal::parse(text);
}

// A result set as a consolidation's temporary table returns it: ma_ct text, the other columns numeric.
TWzKbmMemTable result(const std::vector<std::string>& fields, std::vector<TWzKbmMemTable::RowValues> rows) {
    // Rows are positional: the values of each row must stand in the same order as fields, because
    // nothing here matches them by name.
    std::vector<FieldDef> defs;
    for (const std::string& name : fields) {
        FieldDef def;
        def.name = name;
        def.type = name == "ma_ct" ? ValueType::Text : ValueType::Decimal;
        defs.push_back(def);
    }
    TWzKbmMemTable table;
    table.LoadRows(std::move(defs), std::move(rows));
    return table;
}

TreasuryHeader header() {
    TreasuryHeader h;
    h.year = 2026;
    // The blanks around chapter and preparer, and the & and < in unitName, are deliberate test
    // data. They carry untidy text into the golden comparison, and both special characters must be
    // escaped in XML.
    h.chapter = " 422 ";
    h.area = "01234";
    h.unit = "1054321";
    h.unitName = "Sở Tài chính & Kế hoạch <B>";
    h.reportDate = Date::make(2026, 3, 5);
    h.preparer = " Nguyễn Văn A ";
    h.head = "Trần Thị B";
    h.controller = "Lê Văn C";
    return h;
}

fs::path freshFolder(const std::string& name) {
    // The process id keeps test processes running side by side out of each other's folders.
    // remove_all then clears whatever an earlier process with the same id left, and it accepts a
    // path that does not exist.
    fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

TEST(TreasuryLineCodes, ShippedTableHoldsTheKnownRowsSectionsAndKinds) {
    const TreasuryLineCodes& codes = TreasuryLineCodes::shipped();
    struct Case {
        const char* code;
        int key;
        const char* section;
        const char* stem;
    };
    // The key is part of the lookup: code 3101005 gives stem 500 with key 5 but stem 104a, in
    // another section, with key 4. Blanks around a code do not matter, as " 01a " is found under
    // key 6. The last three cases expect a miss.
    const Case cases[] = {
        {"1100", 1, "B01BCTC-THTCHN", "100"},
        {"1134", 1, "B01BCTC-THTCHN", "133"},
        {"2300", 1, "B01BCTC-THTCHN", "300"},
        {"0101", 3, "B03BCTC-LCTTHN", "600"},
        {"0112", 3, "B03BCTC-LCTTHN", "610"},
        {"2646", 3, "B03BCTC-LCTTHN", "626"},
        {"7700", 3, "B03BCTC-LCTTHN", "680"},
        {"3101005", 5, "B04ABCTC-TMBTC", "500"},
        {"3101065", 5, "B04ABCTC-TMBTC", "511"},
        {"3101125", 5, "B04ABCTC-TMBTC", "522"},
        {"3101005", 4, "BCTC_XIII13_TSCDHH", "104a"},
        {" 01a ", 6, "B05BCTC-TDTTSTHN", "02"},
        {"434", 7, "BCTC_C03_TSCDDT", "434"},
        {"421", 7, "BCTC_B02_PBGPBG", "421"},
        {"3101060", 5, "", ""},
        {"1100", 2, "", ""},
        {"", 1, "", ""},
    };
    for (const Case& c : cases) {
        const TreasuryLineCodes::Found found = codes.FindLineCode(c.code, c.key);
        // The first character of section tells whether a hit is expected, so the cases need no
        // flag of their own. A miss must also return section and stem as the case gives them.
        EXPECT_EQ(found.found, *c.section != 0) << c.code << " key " << c.key;
        EXPECT_EQ(found.section, c.section) << c.code;
        EXPECT_EQ(found.stem, c.stem) << c.code;
    }
    const std::vector<std::string>& sections = codes.B04SectionList();
    EXPECT_EQ(std::set<std::string>(sections.begin(), sections.end()).size(), sections.size())
        << "each section once";
    EXPECT_EQ(codes.B04SectionList().front(), "BCTC_LIV54_TMK");
    EXPECT_EQ(codes.SectionKind("BCTC_LIII53_TTK"), 0);
    EXPECT_EQ(codes.SectionKind("BCTC_XII12_TMTSCD"), 7);
    EXPECT_EQ(codes.SectionKind("BCTC_X10_TMHTK"), 2);
    EXPECT_EQ(codes.SectionKind("BCTC_V05_TMHDLD"), 1);
    // A section without a kind answers -1, which has to stay distinct from 0, a real kind that
    // BCTC_LIII53_TTK has.
    EXPECT_EQ(codes.SectionKind("B01BCTC-THTCHN"), -1);
    int kindOne = 0;
    for (const std::string& s : codes.B04SectionList())
        kindOne += codes.SectionKind(s) == 1;
    // Pins how many listed B04 sections have kind 1, so a changed kind in the shipped table shows
    // up even for sections not named above. A deliberate change to the table has to change this
    // number too.
    EXPECT_EQ(kindOne, 37);
    EXPECT_EQ(codes.B05Columns(),
              (std::vector<std::string>{"TK411", "TK413", "TK421", "TK4311", "TK4318", "TK4681", "TK4688"}));
}

TEST(TreasuryLineCodes, RefusesAFileOfAnotherShape) {
    const fs::path folder = freshFolder("treasury-codes");
    const fs::path file = folder / "linecodes_108.json";
    // Only the last field of the row is wrong: the key is the JSON text "1" instead of the number
    // 1. The loader must refuse it rather than convert it.
    TktFile::writeText(file, R"({"lineCodes": [["1100", "B01BCTC-THTCHN", "100", "1"]],
                                 "b04Sections": [], "sectionKinds": {}, "b05Columns": []})");
    try {
        TreasuryLineCodes::load(file);
        FAIL() << "a key written as text was taken";
    } catch (const std::exception& e) {
        // The message has to name the offending row, and rows count from 1: the bad entry is the
        // first one in lineCodes.
        EXPECT_NE(std::string(e.what()).find("dòng 1"), std::string::npos) << e.what();
    }
    fs::remove_all(folder);
}

TEST(TreasuryXmlBuilder, WritesTheReviewedFile) {
    TreasuryXmlBuilder builder(TreasuryLineCodes::shipped());
    builder.Start(header());
    // The first row sits exactly on the halves: 10.5 rounds to 11 and -2.5 to -3. The other rows
    // bring a code of blanks, a null code, the code 9999, and a padded code with a null closing
    // balance, so the golden file fixes how each is treated.
    builder.WriteN0N1("B01BCTC-THTCHN", TreasuryLineCodes::B01,
                      result({"ma_ct", "so_dau", "so_cuoi"}, {{"1100", amount("10.5"), amount("-2.5")},
                                                              {"   ", amount("1"), amount("1")},
                                                              {Value(), amount("1"), amount("1")},
                                                              {"9999", amount("1"), amount("1")},
                                                              {" 1134 ", amount("7"), Value()}}));
    // This result has no so_dau column at all, unlike the one before. The amount is too large for
    // 32 bits and rounds down to 1234567890123.
    builder.WriteN0N1("B02BCTC-KQHDHN", TreasuryLineCodes::B02,
                      result({"ma_ct", "so_cuoi"}, {{"400", amount("1234567890123.49")}}));
    // A result with columns but no rows must be accepted as well.
    builder.WriteN0N1("B03BCTC-LCTTHN", TreasuryLineCodes::B03, result({"ma_ct", "so_dau", "so_cuoi"}, {}));
    // The code 301000 comes twice, with so_cuoi 5 and then 6, so the golden file also settles what
    // a repeated code yields. The last row has 1100, a code the table lists under the B01 key.
    builder.WriteB04(result(
        {"ma_ct", "so_cuoi", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "tong_cong"},
        {{"301000", amount("5"), amount("9"), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
         {"302005", amount("9"), amount("1"), amount("2"), amount("3"), Value(), Value(), Value(), Value(),
          Value()},
         {"3101005", amount("9"), amount("1"), amount("2"), amount("3"), amount("4"), amount("5"),
          amount("6"), amount("7"), amount("28")},
         {"3102005", Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), amount("1")},
         {"301000", amount("6"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
         {"1100", amount("99"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()}}));
    // The same code 3101005 was already given to WriteB04. It belongs to a different section under
    // each of the two keys, so both calls must find their own place for it.
    builder.WriteB04A(result({"ma_ct", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "tong_cong"},
                             {{"3101005", amount("1"), amount("2"), amount("3"), amount("4"), amount("5"),
                               amount("6"), amount("7"), amount("28")}}));
    // The columns are the names of B05Columns() in lower case. The last amount, -0.5, is a half
    // and rounds away from zero to -1.
    builder.WriteB05(result({"ma_ct", "tk411", "tk413", "tk421", "tk4311", "tk4318", "tk4681", "tk4688"},
                            {{"01a", amount("1"), amount("2"), amount("3"), amount("4"), amount("5"),
                              amount("6"), amount("-0.5")}}));
    builder.WriteC08(result({"ma_ct", "so_dau", "so_cuoi"}, {{"431", amount("1"), amount("2")},
                                                             {"400", Value(), amount("3")},
                                                             {"432", amount("4"), amount("5")}}));
    builder.SetReason("Đã đối chiếu & chấp nhận");

    const std::string text = builder.Text();
    // The text opens with the three bytes of the UTF-8 byte order mark. This is an ASSERT because
    // the loop below relies on it: with the mark in front no line feed can be at offset 0, so at -
    // 1 stays in range.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "a bare LF at byte " << at;
    // With the variable set to a non-empty value, the golden file is overwritten by the current
    // output before it is compared. Such a run says nothing about correctness, so read the changed
    // fixture before keeping it.
    if (const char* regenerate = std::getenv("ZARED4_WRITE_GOLDEN"); regenerate && *regenerate)
        TktFile::writeText(kGolden, text);
    // readText returns the content without the byte order mark, so the mark is put back in front
    // for the comparison.
    EXPECT_EQ(text, "\xEF\xBB\xBF" + TktFile::readText(kGolden));
}

TEST(TreasuryXmlBuilder, WritesEachB04KindWithItsColumns) {
    // A small table of its own keeps this test independent of the shipped one. BCTC_NEW is listed
    // as a section and has a row, but gets no kind.
    TreasuryLineCodes codes;
    codes.setB04Sections({"BCTC_XI11_TMTSCD", "BCTC_XII12_TMTSCD", "BCTC_XIV14_TSCDVH", "BCTC_NEW"});
    codes.setSectionKind("BCTC_XI11_TMTSCD", 8);
    codes.setSectionKind("BCTC_XII12_TMTSCD", 7);
    codes.setSectionKind("BCTC_XIV14_TSCDVH", 8);
    codes.addRow({"1", "BCTC_XI11_TMTSCD", "10", 4});
    codes.addRow({"2", "BCTC_XII12_TMTSCD", "20", 4});
    codes.addRow({"3", "BCTC_XIV14_TSCDVH", "30", 4});
    codes.addRow({"4", "BCTC_NEW", "40", 4});
    TreasuryXmlBuilder builder(codes);
    builder.Start(header());
    // Each of cot1 to cot9 holds its own number and tong_cong holds their sum, 45, so a value in
    // the output tells which column it came from.
    std::vector<Value> values{amount("1"), amount("2"), amount("3"), amount("4"), amount("5"),
                              amount("6"), amount("7"), amount("8"), amount("9"), amount("45")};
    // Puts the code in front of the ten values, which matches the column order passed to result
    // below.
    auto row = [&](const char* code) {
        TWzKbmMemTable::RowValues r{code};
        r.insert(r.end(), values.begin(), values.end());
        return r;
    };
    builder.WriteB04(
        result({"ma_ct", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "cot8", "cot9", "tong_cong"},
               {row("1"), row("2"), row("3"), row("4")}));
    // Joins the name and text of each child of a section in document order, so one comparison
    // covers tags, values and sequence. In pugixml a missing child is a null node without
    // children, so an absent section gives an empty string just as an empty one does.
    auto cells = [&](const char* section) {
        std::string out;
        for (pugi::xml_node n :
             builder.Document().child("BCCCTT").child("TTBaoCao").child("B04BCTC-TMBCTCHN").child(section))
            out += std::string(n.name()) + "=" + n.text().get() + " ";
        return out;
    };
    // Kind 8 writes cot1 to cot7 and then the total as N7; cot8 and cot9 are not written.
    EXPECT_EQ(cells("BCTC_XI11_TMTSCD"),
              "CT10_N0=1 CT10_N1=2 CT10_N2=3 CT10_N3=4 CT10_N4=5 CT10_N5=6 CT10_N6=7 CT10_N7=45 ");
    // Kind 7 has one column fewer: cot1 to cot6, then the total as N6.
    EXPECT_EQ(cells("BCTC_XII12_TMTSCD"),
              "CT20_N0=1 CT20_N1=2 CT20_N2=3 CT20_N3=4 CT20_N4=5 CT20_N5=6 CT20_N6=45 ");
    // The kind alone does not decide the layout. This section also has kind 8, yet N5 is a fixed
    // 0, cot6 moves to N6 and cot7 is left out, while the total stays at N7.
    EXPECT_EQ(cells("BCTC_XIV14_TSCDVH"),
              "CT30_N0=1 CT30_N1=2 CT30_N2=3 CT30_N3=4 CT30_N4=5 CT30_N5=0 CT30_N6=6 CT30_N7=45 ");
    EXPECT_EQ(cells("BCTC_NEW"), "") << "a section missing from the kind table gets nothing";
}

TEST(TreasuryXmlBuilder, SetChildTextMatchesNamesIgnoringCaseAndKeepsTheLastValue) {
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("S");
    TreasuryXmlBuilder::SetChildInt(parent, "CT100_N0", 1);
    // The second call differs only in case, so it must overwrite the first element, which keeps
    // its original spelling. The smallest 64-bit integer is written as a subtraction because
    // 9223372036854775808 does not fit in long long before the minus sign applies.
    TreasuryXmlBuilder::SetChildInt(parent, "ct100_n0", -9223372036854775807LL - 1);
    TreasuryXmlBuilder::SetChildText(parent, "CT100_N1", "x");
    EXPECT_EQ(std::distance(parent.begin(), parent.end()), 2);
    EXPECT_STREQ(parent.first_child().name(), "CT100_N0");
    EXPECT_STREQ(parent.first_child().text().get(), "-9223372036854775808");
}

TEST(TreasuryXmlBuilder, AmountsRoundHalfAwayFromZeroAndNullIsZero) {
    // The amount may arrive as a decimal, an integer or text: the text "12.5" is read as a number
    // and gives 13.
    const std::pair<Value, std::int64_t> cases[] = {
        {Value(), 0},        {amount("2.5"), 3}, {amount("-2.5"), -3}, {amount("2.4999"), 2},
        {amount("-0.4"), 0}, {Value(17), 17},    {Value("12.5"), 13},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(TreasuryXmlBuilder::Amount(value), expected) << value.toText();
}

TEST(TreasuryXmlBuilder, C08WithoutClosingBalanceIsRefusedClearly) {
    TreasuryXmlBuilder builder(TreasuryLineCodes::shipped());
    builder.Start(header());
    try {
        // The result lacks so_cuoi. The error has to name the report and the column, not surface
        // as a general lookup failure.
        builder.WriteC08(result({"ma_ct", "so_dau"}, {{"400", amount("1")}}));
        FAIL() << "no error";
    } catch (const TreasuryError& e) {
        EXPECT_STREQ(e.what(), "Kết quả C08-CCTT thiếu cột SO_CUOI");
    }
}

TEST(TreasuryXmlBuilder, AFailedSaveLeavesNothingBehind) {
    const fs::path folder = freshFolder("treasury-save");
    TreasuryXmlBuilder builder(TreasuryLineCodes::shipped());
    builder.Start(header());
    // The name is taken by a folder: the rename fails and the temporary file goes.
    fs::create_directories(folder / "taken.XML" / "inside");
    // The two targets fail at different stages: the parent folder of the first does not exist, so
    // no file can be created there, while the second gets as far as the rename.
    for (const fs::path& target : {folder / "missing" / "a.XML", folder / "taken.XML"}) {
        try {
            builder.Save(target);
            FAIL() << target;
        } catch (const TreasuryError& e) {
            // rfind with position 0 tests only the start of the message, so any reason added after
            // the path may vary.
            EXPECT_EQ(std::string(e.what()).rfind("Không ghi được file " + target.string(), 0), 0u)
                << e.what();
        }
    }
    // The one entry left is the taken.XML folder made above: no temporary file remains, and the
    // missing folder was not created on the way.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // The same builder must still save after two failed attempts. substr(3) cuts the byte order
    // mark, which readText does not return.
    builder.Save(folder / "a.XML");
    EXPECT_EQ(TktFile::readText(folder / "a.XML"), builder.Text().substr(3));
    fs::remove_all(folder);
}

TEST(TreasuryFileName, FollowsTheTreasuryForm) {
    struct Case {
        const char* area;
        Date date;
        const char* expected;
    };
    // Day and month are written without leading zeros, so 5 March 2026 becomes 532026, and both 1
    // December and 11 February give 1122026. The leading year is the first argument of Name, not
    // the year of the date, as the second case shows. Blanks around area and unit are dropped.
    const Case cases[] = {
        {"0123", Date::make(2026, 3, 5), "2026-BCTC_108-422.0123.DV1-532026.XML"},
        {" 01234 ", Date::make(2025, 12, 31), "2026-BCTC_108-422.01234.DV1-31122025.XML"},
        {"012345", Date::make(2026, 12, 1), "2026-BCTC_108-422.012345.DV1-1122026.XML"},
        {"01234", Date::make(2026, 2, 11), "2026-BCTC_108-422.01234.DV1-1122026.XML"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreasuryFileName::Name(2026, "422", c.area, " DV1", c.date), c.expected);
    EXPECT_EQ(TreasuryFileName::Folder("/data", 2026), fs::path("/data/XML/2026/BCTC"));
    // The .json ending gives way to a dash, the number passed in and a lower-case .xml; the folder
    // and the rest of the name stay.
    EXPECT_EQ(TreasuryFileName::TktXmlName("/d/2026-BCTC_108-422.01234.DV1-05032026.json", 1767225600123),
              fs::path("/d/2026-BCTC_108-422.01234.DV1-05032026-1767225600123.xml"));
    // Unlike the date in the file name, DateText pads day and month to two digits, and a missing
    // date gives empty text.
    EXPECT_EQ(TreasuryXmlBuilder::DateText(Date::make(2026, 3, 5)), "05032026");
    EXPECT_EQ(TreasuryXmlBuilder::DateText(std::nullopt), "");
}
