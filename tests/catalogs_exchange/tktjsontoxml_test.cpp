/*
 * Checks the conversion of decrypted report documents to XML and the way there: decrypting,
 * choosing templates, ordering added rows and writing files. A small template and document made
 * for the purpose feed xmlText, whose output is compared character by character. Further tests go
 * from XML to JSON and back with fixture templates, then through real files with the shipped ones.
 * Some tests use temporary folders or change the environment, and each undoes that at its end.
 */
#include "tktcipher.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tktjsontoxml.h"
#include "tktxmltojson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(ZARED4_TEST_FIXTURES) / "tkt";
const TktCipher kCipher("Thu-nghiem: 40 ky tu ASCII in duoc 0123!");

// bang picks the tab, and el lists the element names. A name splits at its last underscore after
// CT: CTb1_r6_N0 is row b1_r6, column n0. The two sections sharing a wrapper must end up inside
// one wrapper element. rows is given once as true and once as "true", and both must count. The
// tabs 4$1 and 5$1 are absent from the document.
const char* kSections = R"({"sections": [
 {"tag": "B01BCTC-THTCHN", "bang": "1$1", "wrapper": "", "rows": false,
  "el": ["CTb1_r6_N0", "CT100_N0", "CT100_N1", "CTb49_r555_C1", "CTNOUNDERSCORE"]},
 {"tag": "BCTC_I01_TTKQ", "bang": "4$1", "wrapper": "B04BCTC-TMBCTCHN", "rows": true, "el": ["CT01_N0"]},
 {"tag": "BCTC_V05_TMHDLD", "bang": "4$5", "wrapper": "B04BCTC-TMBCTCHN", "rows": "true",
  "el": ["CT18_C1", "CT18_N0"]},
 {"tag": "B04ABCTC-TMBTC", "bang": "5$1", "wrapper": "", "rows": false, "el": []},
 {"tag": "BCTC_A01_TS", "bang": "7$1", "wrapper": "C08-CCTT", "rows": false, "el": ["CT400_N0"]}
]})";

// Holds the special cases on purpose. kyBC must lose to kyBc, and isAddRow counts as an added row
// for 2 and "2" but not for 1. An x entry gives tag and column around its colon: "CT10_001_N0:n0"
// writes member n0 under CT10_001_N0, and an entry without a colon is skipped.
const char* kDocument = R"({
 "fTtc": {"phienBan": "001", "mauBC": "BCTC_108", "tenBC": "Báo cáo <TT108> & \"x\" 'y'", "kyBc": "2025",
          "kyBC": "sai", "maDonvi": "A.B.C", "tenDonVi": "Đơn vị", "ngayLapBC": "31122025",
          "nguoiLapBC": "Người lập", "ngayKy": "05032026", "nguoiKy": "Người ký", "lyDoLoi": "dòng 1\r\ndòng 2"},
 "tabs": {
  "1$1": {"b1_r6": {"n0": "7"}, "100": {"n0": "1500", "n1": -20}, "b49_r555": {"c1": "…"}},
  "4$5": {
   "18": {"c1": "Chi tiết", "n0": "0", "isAddRow": 1},
   "18_010": {"isAddRow": 2, "x0": "CT18_010_C1:C1", "x1": "CT18_010_N0:N0", "c1": "J", "n0": "10"},
   "18_002": {"isAddRow": 2, "x0": "CT18_002_C1:C1", "x1": "CT18_002_N0:N0", "c1": "B", "n0": "2"},
   "9_001": {"isAddRow": "2", "x0": "CT9_001_C1:C1", "c1": "nine"},
   "b9_001": {"isAddRow": 2, "x0": "CTb9_001_N0:N0", "n0": "b"},
   "10_001": {"isAddRow": 2, "x0": "CT10_001_N0:n0", "x1": "no colon", "n0": "ten"},
   "11_001": {"isAddRow": 1, "x0": "CT11_001_N0:N0", "n0": "fixed rows are not listed"}
  },
  "7$1": {"400": {"n0": "9"}}
 }
})";

// Added rows come grouped by the part before the underscore, in the order 9, 10, 18, b9. Within
// group 18 the output goes column by column: C1 of 002 and 010, then N0 of both. Line ends lose
// their \r, and absent values still get an empty element. ngayKy and the lone "…" also come out
// empty although the document gives them a value.
const char* kExpected = R"(<BCCCTT>
  <TTChung>
    <phienBan>001</phienBan>
    <mauBC>BCTC_108</mauBC>
    <tenBC>Báo cáo &lt;TT108&gt; &amp; &quot;x&quot; &apos;y&apos;</tenBC>
    <kyBC>2025</kyBC>
    <maDonvi>A.B.C</maDonvi>
    <tenDonVi>Đơn vị</tenDonVi>
    <ngayLapBC>31122025</ngayLapBC>
    <nguoiLapBC>Người lập</nguoiLapBC>
    <ngayKy></ngayKy>
    <nguoiKy>Người ký</nguoiKy>
    <nguoiKsoat></nguoiKsoat>
    <lyDoLoi>dòng 1
dòng 2</lyDoLoi>
  </TTChung>
  <TTBaoCao>
    <B01BCTC-THTCHN>
      <CTb1_r6_N0>7</CTb1_r6_N0>
      <CT100_N0>1500</CT100_N0>
      <CT100_N1>-20</CT100_N1>
      <CTb49_r555_C1></CTb49_r555_C1>
      <CTNOUNDERSCORE></CTNOUNDERSCORE>
    </B01BCTC-THTCHN>
    <B04BCTC-TMBCTCHN>
      <BCTC_I01_TTKQ>
        <CT01_N0></CT01_N0>
        <ROWS>
        </ROWS>
      </BCTC_I01_TTKQ>
      <BCTC_V05_TMHDLD>
        <CT18_C1>Chi tiết</CT18_C1>
        <CT18_N0>0</CT18_N0>
        <ROWS>
          <CT9_001_C1>nine</CT9_001_C1>
          <CT10_001_N0>ten</CT10_001_N0>
          <CT18_002_C1>B</CT18_002_C1>
          <CT18_010_C1>J</CT18_010_C1>
          <CT18_002_N0>2</CT18_002_N0>
          <CT18_010_N0>10</CT18_010_N0>
          <CTb9_001_N0>b</CTb9_001_N0>
        </ROWS>
      </BCTC_V05_TMHDLD>
    </B04BCTC-TMBCTCHN>
    <B04ABCTC-TMBTC>
    </B04ABCTC-TMBTC>
    <C08-CCTT>
      <BCTC_A01_TS>
        <CT400_N0>9</CT400_N0>
      </BCTC_A01_TS>
    </C08-CCTT>
  </TTBaoCao>
</BCCCTT>
)";

// Member order aside, as the tool reads members by name.
nlohmann::json unordered(const TktJson& value) {
    // nlohmann::json sorts object members by key, so going through text leaves two documents that
    // differ only in member order equal.
    return nlohmann::json::parse(TktJsonText(value));
}

// Starts from an empty folder even if an earlier run with the same process id left one behind. The
// caller removes it.
fs::path freshFolder(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

TEST(TktJsonToXml, WritesSectionsRowsHeaderAndEscapesAsTheToolDoes) {
    std::string xml = TktJsonToXml::xmlText(TktJson::parse(kDocument), TktJson::parse(kSections));
    EXPECT_EQ(xml, kExpected);
}

TEST(TktJsonToXml, RowKeyOrderIsStrictAndAgreesWithTheToolsExamples) {
    // Keys made of digits compare by value and come first; the others, the empty key included,
    // follow as text. 10 and 010 are equal, so the stable sort leaves them in the order given
    // here.
    std::vector<std::string> keys{"b9", "10", "9", "18_010", "18_002", "010", "10a", "", "9a", "00"};
    std::stable_sort(keys.begin(), keys.end(), TktJsonToXml::rowKeyLess);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"00", "9", "10", "010", "", "10a", "18_002", "18_010", "9a", "b9"}));
    // Both numbers exceed 64 bits, so a comparison through a machine integer would overflow.
    EXPECT_TRUE(TktJsonToXml::rowKeyLess("99999999999999999999", "100000000000000000000"));
    // Sorting needs a strict order: no key before itself, and a before b before c implying a
    // before c. A mix of numeric and text rules breaks this easily, so every triple of keys is
    // tried.
    for (const std::string& a : keys) {
        EXPECT_FALSE(TktJsonToXml::rowKeyLess(a, a)) << a;
        for (const std::string& b : keys)
            for (const std::string& c : keys)
                if (TktJsonToXml::rowKeyLess(a, b) && TktJsonToXml::rowKeyLess(b, c)) {
                    EXPECT_TRUE(TktJsonToXml::rowKeyLess(a, c)) << a << " " << b << " " << c;
                }
    }
}

TEST(TktJsonToXml, ReadsTheBareLineAndTheDataWrapperAlike) {
    std::string line = kCipher.TktEncrypt(kDocument);
    // Blanks and line breaks around the line must not reach the Base64 decoder as an error.
    TktJson bare = TktJsonToXml::decryptDocument("\r\n " + line + "\r\n", kCipher);
    TktJson wrapped = TktJsonToXml::decryptDocument(R"({"data": ")" + line + R"("})", kCipher);
    EXPECT_EQ(TktJsonText(bare), TktJsonText(wrapped));
    // Comparing the text also checks that decryption keeps the order of members.
    EXPECT_EQ(TktJsonText(bare), TktJsonText(TktJson::parse(kDocument)));
}

TEST(TktJsonToXml, ReportsDocumentsAndTemplatesItCannotUse) {
    // An array is valid JSON but still gets the "not valid JSON" message, because a document has
    // to be an object. The last two parse as objects but lack tabs or hold fTtc as an array.
    const std::vector<std::pair<std::string, std::string>> documents{
        {"[1, 2]", "Nội dung giải mã không phải JSON hợp lệ"},
        {"không phải JSON", "Nội dung giải mã không phải JSON hợp lệ"},
        {R"({"fTtc": {}})", "JSON thiếu fTtc hoặc tabs"},
        {R"({"fTtc": [], "tabs": {}})", "JSON thiếu fTtc hoặc tabs"},
    };
    for (const auto& [plain, message] : documents) {
        try {
            TktJsonToXml::decryptDocument(kCipher.TktEncrypt(plain), kCipher);
            ADD_FAILURE() << plain;
        } catch (const TktError& error) {
            EXPECT_EQ(error.what(), message) << plain;
        }
    }
    for (const char* sections : {R"({"sections": {}})", "{}"}) {
        try {
            TktJsonToXml::xmlText(TktJson::parse(kDocument), TktJson::parse(sections));
            ADD_FAILURE() << sections;
        } catch (const TktError& error) {
            EXPECT_STREQ(error.what(), "tktTemplate thiếu \"sections\"");
        }
    }

    fs::path data = freshFolder("zared4-tkt-baddata");
    fs::create_directories(data / "tkt");
    // The template is well-formed and starts with a byte order mark, but it is an array where an
    // object is expected.
    TktFile::writeText(data / "tkt" / "tkttemplate_108.json", "\xEF\xBB\xBF[]");
    setenv("ZARED4_DATA_DIR", data.c_str(), 1);
    try {
        TktJsonToXml::sectionTemplate(true);
        ADD_FAILURE();
    } catch (const TktError& error) {
        EXPECT_STREQ(error.what(), "Resource JSON lỗi: TKTTEMPLATE_108");
    }
    // Must be undone, or later tests in this process would look for their templates in the folder
    // deleted next.
    unsetenv("ZARED4_DATA_DIR");
    fs::remove_all(data);
}

TEST(TktJsonToXml, XmlToJsonToXmlToJsonKeepsTheDocument) {
    TktXmlToJson::Templates templates = TktXmlToJson::loadTemplates(true, kFixtures / "templates");
    TktJson first = TktXmlToJson::document(TktFile::readText(kFixtures / "treasury.xml"), templates);
    std::string xml = TktJsonToXml::xmlText(first, LoadJsonFile(kFixtures / "sections.json"));
    TktJson second = TktXmlToJson::document(xml, templates);
    // Member order may change on the way through XML, so only the content is compared; the second
    // XML must then match the first exactly.
    EXPECT_EQ(unordered(second), unordered(first));
    EXPECT_EQ(TktJsonToXml::xmlText(second, LoadJsonFile(kFixtures / "sections.json")), xml);
}

TEST(TktJsonToXml, ConvertsFilesWithTheShippedTemplates) {
    fs::path folder = freshFolder("zared4-tkt-json2xml");
    fs::path tkt = ConvertXmlToTktJson(kFixtures / "treasury.xml", folder, {}, kCipher);
    // No target path is given, so the result goes into the same folder under a name joined from
    // four parts with dashes.
    fs::path written = ConvertTktJsonToXml(tkt, {}, kCipher);
    EXPECT_EQ(written, folder / "2025-BCTC_108-ABC.01234.XYZ-31122025.XML");
    std::string xml = TktFile::readText(written);
    EXPECT_TRUE(xml.starts_with("<BCCCTT>\n  <TTChung>\n    <phienBan>001</phienBan>\n"));
    EXPECT_EQ(xml.find('\r'), std::string::npos);
    EXPECT_NE(xml.find("      <CT100_N0>1500</CT100_N0>\n"), std::string::npos);
    // Both rows of column C1 come before those of N0, and the angle brackets stay escaped in the
    // written file.
    EXPECT_NE(xml.find("        <ROWS>\n"
                       "          <CT18_001_C1>Hợp đồng &lt;A&gt;</CT18_001_C1>\n"
                       "          <CT18_002_C1>Hợp đồng B</CT18_002_C1>\n"
                       "          <CT18_001_N0>100</CT18_001_N0>\n"
                       "          <CT18_002_N0>200</CT18_002_N0>\n"
                       "        </ROWS>\n"),
              std::string::npos)
        << xml;
    fs::path named = ConvertTktJsonToXml(tkt, folder / "khac.xml", kCipher);
    EXPECT_EQ(TktFile::readText(named), xml);
    // The argument is read in full before writeText opens the same path for writing, so the file
    // can be wrapped in place.
    TktFile::writeText(tkt, R"({"data": ")" + TktFile::readText(tkt) + R"("})");
    EXPECT_EQ(TktFile::readText(ConvertTktJsonToXml(tkt, folder / "boc.xml", kCipher)), xml);
    fs::remove_all(folder);
}
