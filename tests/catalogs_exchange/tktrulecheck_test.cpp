/*
 * Evaluates balance rules such as {1.1.100.n0}=={1.1.110.n0} against the cells of a treasury
 * document and checks the counts and log that come out. A reference names table, sheet, line and
 * column: the first two pick a section through SheetSectionMap, and the rest form the cell name
 * looked up in TktCellStore under that section. The small helpers build a two-sheet map and a
 * fixed document, so a rule's outcome can be worked out by hand. Further tests cover the shipped
 * rules and map, the keys of the cell store, and what TktRules reports or refuses on loading.
 */
#include "tkterror.h"
#include "tktfile.h"
#include "tktrulecheck.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Two sheets are enough: {1.1...} and {4.3...} resolve, while {9.9...} finds no section and counts
// as 0.
SheetSectionMap smallMap() {
    SheetSectionMap map;
    map.set("1$1", "B01BCTC-THTCHN");
    map.set("4$3", "BCTC_III03_TMTTDT");
    return map;
}

// Cells of a small treasury document.
TktCellStore cells() {
    // CT130 is negative, CT140 empty, CT150 not a number and CTMAX the largest signed 64-bit
    // value, so one document serves the normal, missing and overflowing cases.
    static const char* xml = R"(<BCCCTT><TTChung><mauBC>BCTC_108</mauBC></TTChung><TTBaoCao>
      <B01BCTC-THTCHN><CT100_N0>100</CT100_N0><CT110_N0>60</CT110_N0><CT120_N0>40</CT120_N0>
        <CT130_N0>-5</CT130_N0><CT140_N0></CT140_N0><CT150_N0>abc</CT150_N0>
        <CTMAX_N0>9223372036854775807</CTMAX_N0></B01BCTC-THTCHN>
      <B04BCTC-TMBCTCHN><BCTC_III03_TMTTDT><CT06_N0>60</CT06_N0></BCTC_III03_TMTTDT></B04BCTC-TMBCTCHN>
    </TTBaoCao></BCCCTT>)";
    pugi::xml_document doc;
    doc.load_string(xml);
    // The XML document is destroyed on return, so the store has to keep its own copies of the
    // texts.
    return TktCellStore::collect(doc.document_element());
}

TktRuleCheckResult check(const std::vector<std::pair<std::string, std::string>>& table) {
    TktRules rules;
    for (const auto& [expression, description] : table)
        rules.add(expression, description);
    // Rules and map are locals that outlive the temporary checker, which therefore may refer to
    // them during the call.
    SheetSectionMap map = smallMap();
    return TktRuleCheck(rules, map).KiemTraRule(cells());
}

} // namespace

TEST(TktRuleCheck, EvaluatesEveryOperatorMissingCellsAndUnmappedSheets) {
    struct Case {
        const char* expression;
        long long left;
        long long right;
        char outcome; // p passed, e balance error, w warning, s skipped
    };
    // A failed == is a balance error, while any other failed comparison is a warning. In a run of
    // signs the last one counts: 100-60--40+-+5 is 100-60-40+5 = 5, and 0-+-3 is -3. The split is
    // made at == even when <= stands earlier. Sums wrap at 64 bits: the maximum plus 1 is
    // negative, and 0-max-2 comes round to the maximum again. A literal too large for 64 bits
    // counts as 0, as do malformed references and cells that are empty, missing or not numeric.
    const std::vector<Case> cases{
        {"{1.1.100.n0}=={1.1.110.n0}+{1.1.120.n0}", 100, 100, 'p'},
        {"{1.1.100.n0}=={1.1.110.n0}", 100, 60, 'e'},
        {"{1.1.110.N0}=={4.3.06.n0}", 60, 60, 'p'},
        {"{1.1.130.n0}>=0", -5, 0, 'w'},
        {"{1.1.130.n0}<=0", -5, 0, 'p'},
        {"{1.1.100.n0}<=-{1.1.130.n0}", 100, 5, 'w'},
        {"{1.1.100.n0}!=100", 100, 100, 'w'},
        {"{1.1.100.n0}>{1.1.110.n0}", 100, 60, 'p'},
        {"{1.1.100.n0}<{1.1.110.n0}", 100, 60, 'w'},
        {"{1.1.140.n0}+{1.1.150.n0}+{1.1.999.n0}+{9.9.100.n0}+{1.1.100}+{}==0", 0, 0, 'p'},
        {"{1.1.100.n0}-{1.1.110.n0}--{1.1.120.n0}+-+5==0-+-3", 5, -3, 'e'},
        {"{1.1.100.n0}<=0=={1.1.100.n0}", 100, 100, 'p'},
        {"{1.1.130.n0}{>=0", -5, 0, 'w'},
        {"{1.1.130.n0} >= 0 }", -5, 0, 'w'},
        {"{1.1.MAX.n0}+1<0", static_cast<long long>(0x8000000000000000ull), 0, 'p'},
        {"0-{1.1.MAX.n0}-2==99999999999999999999", 9223372036854775807LL, 0, 'e'},
        {"{1.1.100.n0}+{1.1.110.n0}", 0, 0, 's'},
    };
    for (const Case& c : cases) {
        TktRuleCheckResult result = check({{c.expression, ""}});
        SCOPED_TRACE(c.expression);
        // Each table holds a single rule, so every counter is 0 or 1 and can be compared with a
        // bool.
        EXPECT_EQ(result.passed, c.outcome == 'p');
        EXPECT_EQ(result.lSoLoi, c.outcome == 'e');
        EXPECT_EQ(result.lSoCanhBao, c.outcome == 'w');
        EXPECT_EQ(result.skipped, c.outcome == 's');
        EXPECT_EQ(result.lXmlLoi, c.outcome == 'e');
        // Entry 0 is the title, entry 1 the group heading and entry 2 the message. This holds for
        // a lone warning only because no heading is written for an empty error group.
        if (c.outcome == 'e' || c.outcome == 'w') {
            std::string sides = "(trái=" + std::to_string(c.left) + ", phải=" + std::to_string(c.right) + ")";
            EXPECT_NE(result.log[2].find(sides), std::string::npos) << result.log[2];
        }
    }
}

TEST(TktRuleCheck, WritesTheLogAndTheWarningText) {
    // The five rules give one error, two warnings, one pass and one skip. The second has no
    // description, so its expression takes that place in the message.
    TktRuleCheckResult result = check({
        {"{1.1.100.n0}=={1.1.110.n0}", "Chỉ tiêu 100 phải bằng chỉ tiêu 110"},
        {"{1.1.130.n0}>=0", ""},
        {"{1.1.100.n0}>=0", "không hiện"},
        {"không có phép so sánh", ""},
        {"{1.1.100.n0}!=100", "Tổng khác 0"},
    });
    // Errors come before warnings whatever the order of the rules. Passed and skipped rules appear
    // only in the totals, which is why the third description is absent.
    EXPECT_EQ(result.log, (std::vector<std::string>{
                              "=== KIỂM TRA RULE TKT TT108 (5 rule) ===",
                              "--- LỖI CÂN ĐỐI: 1 ---",
                              "  [LỖI CÂN ĐỐI] Chỉ tiêu 100 phải bằng chỉ tiêu 110  (trái=100, phải=60)",
                              "        {1.1.100.n0}=={1.1.110.n0}",
                              "--- CẢNH BÁO: 2 ---",
                              "  [CẢNH BÁO] {1.1.130.n0}>=0  (trái=-5, phải=0)",
                              "        {1.1.130.n0}>=0",
                              "  [CẢNH BÁO] Tổng khác 0  (trái=100, phải=100)",
                              "        {1.1.100.n0}!=100",
                              "=== KẾT QUẢ: 1 đạt, 1 lỗi cân đối, 2 cảnh báo, 1 bỏ qua ===",
                          }));
    // This text repeats the warning lines without headings or errors, each closed by CRLF, the
    // last one included.
    EXPECT_EQ(result.lCanhBaoText, "  [CẢNH BÁO] {1.1.130.n0}>=0  (trái=-5, phải=0)\r\n"
                                   "        {1.1.130.n0}>=0\r\n"
                                   "  [CẢNH BÁO] Tổng khác 0  (trái=100, phải=100)\r\n"
                                   "        {1.1.100.n0}!=100\r\n");
    EXPECT_TRUE(result.lXmlLoi);
}

TEST(TktRuleCheck, ShippedRulesOnADocumentWithoutCells) {
    pugi::xml_document empty;
    empty.load_string("<BCCCTT><TTChung/><TTBaoCao/></BCCCTT>");
    const TktRules& rules = TktRules::shipped();
    TktRuleCheckResult result = TktRuleCheck(rules, SheetSectionMap::shipped()).KiemTraRule(empty);
    EXPECT_EQ(result.lSoLoi, 0);
    EXPECT_EQ(result.skipped, 0);
    // Without cells each reference is 0, so a != between references fails and warns. The totals
    // below hold only while all other shipped rules are true at zero.
    int notEqualRules = 0;
    for (const auto& rule : rules.rules())
        notEqualRules += rule.parsed.op() == TktRuleExpression::Operator::NotEqual;
    EXPECT_EQ(result.lSoCanhBao, notEqualRules);
    EXPECT_EQ(result.passed + result.lSoCanhBao, static_cast<int>(rules.size()));
    EXPECT_EQ(result.log.front(),
              "=== KIỂM TRA RULE TKT TT108 (" + std::to_string(rules.size()) + " rule) ===");
}

TEST(TktRuleCheck, ShippedSheetMapCoversEverySheetOnce) {
    const SheetSectionMap& map = SheetSectionMap::shipped();
    EXPECT_EQ(map.size(), 63u);
    // Sheet 4$49 belongs to the section numbered 54 and 4$54 to the one numbered 53, so the
    // section can't be computed from the sheet number and has to come from the map.
    const std::vector<std::pair<const char*, const char*>> telling{
        {"1$1", "B01BCTC-THTCHN"},        {"4$1", "BCTC_I01_TTKQ"},   {"4$3", "BCTC_III03_TMTTDT"},
        {"4$48", "BCTC_XLVIII48_TMTPPT"}, {"4$49", "BCTC_LIV54_TMK"}, {"4$54", "BCTC_LIII53_TTK"},
        {"7$3", "BCTC_C03_TSCDDT"},       {"7$4", "BCTC_P2_PTDG"}};
    for (const auto& [sheet, section] : telling) {
        ASSERT_NE(map.sectionOf(sheet), nullptr) << sheet;
        EXPECT_EQ(*map.sectionOf(sheet), section);
    }
    EXPECT_EQ(map.sectionOf("4$55"), nullptr);
}

TEST(TktCellStore, KeysByParentIgnoringCaseFirstEntryWinsEmptyTextsAbsent) {
    pugi::xml_document doc;
    // Only the direct parent enters the key, so the nested cells are filed under CT and X rather
    // than S. The first CT1_N0 is kept, trimmed to 7; TktXmlToJson does the opposite and lets the
    // last value win.
    doc.load_string("<R><S><CT1_N0> 7 </CT1_N0><CT1_N0>8</CT1_N0><CT2_N0/><CT><CT3_N0>3</CT3_N0></CT>"
                    "<X><CT4_N0>4</CT4_N0></X></S></R>");
    TktCellStore store = TktCellStore::collect(doc.document_element());
    EXPECT_EQ(store.size(), 3u);
    ASSERT_NE(store.find("s|ct1_n0"), nullptr);
    EXPECT_EQ(*store.find("s|ct1_n0"), "7");
    EXPECT_EQ(store.find("S|CT2_N0"), nullptr);
    EXPECT_NE(store.find("CT|CT3_N0"), nullptr);
    EXPECT_NE(store.find("X|CT4_N0"), nullptr);
}

TEST(TktRules, ReportsWhatTheGrammarWouldPassOverAndRefusesMalformedFiles) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zared4-tkt-rules-" + std::to_string(getpid()) + ".json");
    // Rows may hold one or two strings. The first five rules each have something to report and the
    // sixth has none, yet all six are loaded.
    TktFile::writeText(file, R"([["{1.1.100.n0} == {1.1.110.n0}}", "mô tả"], ["{1.1.100.n0}{>=0"],
        ["{1.1.100.n0}>=99999999999999999999"], ["{1.1}==0", ""], ["{1.1.100.n0}", ""], ["{1.1.100.n0}>=0", ""]])");
    TktRules rules = TktRules::load(file);
    EXPECT_EQ(rules.size(), 6u);
    EXPECT_EQ(rules.rules()[0].description, "mô tả");
    // Skipped characters are gathered per side of the comparison, so rule 1 gives two entries: a
    // blank on the left, a blank and a brace on the right. The unclosed brace of rule 2 is
    // reported twice, first as unclosed and then as an empty reference worth 0.
    EXPECT_EQ(
        rules.problems(),
        (std::vector<std::string>{
            "Quy tắc 1 ({1.1.100.n0} == {1.1.110.n0}}): ký tự bị bỏ qua \" \"",
            "Quy tắc 1 ({1.1.100.n0} == {1.1.110.n0}}): ký tự bị bỏ qua \" }\"",
            "Quy tắc 2 ({1.1.100.n0}{>=0): tham chiếu \"{\" thiếu dấu \"}\"",
            "Quy tắc 2 ({1.1.100.n0}{>=0): tham chiếu \"{}\" không có dạng bảng.biểu.dòng.cột, được tính là "
            "0",
            "Quy tắc 3 ({1.1.100.n0}>=99999999999999999999): số 99999999999999999999 quá lớn, được tính là 0",
            "Quy tắc 4 ({1.1}==0): tham chiếu \"{1.1}\" không có dạng bảng.biểu.dòng.cột, được tính là 0",
            "Quy tắc 5 ({1.1.100.n0}): không có phép so sánh, quy tắc bị bỏ qua",
        }));
    // In turn: no array at the top, a row of three, a number as expression, a row that is no
    // array, and text that is no JSON.
    for (const char* bad :
         {R"({"rules": []})", R"([["a", "b", "c"]])", R"([[1, "b"]])", "[\"a\"]", "không"}) {
        TktFile::writeText(file, bad);
        EXPECT_THROW(TktRules::load(file), TktError) << bad;
    }
    std::filesystem::remove(file);
}
