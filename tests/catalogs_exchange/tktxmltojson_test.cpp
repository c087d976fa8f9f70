/*
 * Turns treasury XML into the JSON document of the TKT format and checks the header, the sheets
 * and the name of the resulting file. The model named in the XML selects a template set, whose
 * rows give the defaults; cells from the XML then overwrite them, and numbered cells such as
 * CT18_001_N0 add new rows. Most tests use the small templates of the fixture folder. One runs the
 * whole path with the shipped templates, through encryption and back, and another feeds broken
 * templates to see the errors.
 */
#include "tktcipher.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tktxmltojson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(ZARED4_TEST_FIXTURES) / "tkt";
const fs::path kTemplates = kFixtures / "templates";

// The same XML text chooses the template set and is then converted, so the two can't disagree
// about the circular.
TktJson convert(std::string_view xml) {
    return TktXmlToJson::document(xml,
                                  TktXmlToJson::loadTemplates(TktXmlToJson::isCircular108(xml), kTemplates));
}

std::string xmlWith(std::string_view header, std::string_view report) {
    return "<BCCCTT>\r\n  <TTChung>\r\n" + std::string(header) + "  </TTChung>\r\n  <TTBaoCao>\r\n" +
           std::string(report) + "  </TTBaoCao>\r\n</BCCCTT>\r\n";
}

// Clears leftovers but doesn't create the folder: a caller creates it or leaves that to the
// conversion. The process id keeps parallel runs apart.
fs::path freshFolder(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    return folder;
}

} // namespace

TEST(TktXmlToJson, FillsTemplatesAddedRowsAndHeaderFromTheTreasuryXml) {
    TktJson doc = convert(TktFile::readText(kFixtures / "treasury.xml"));
    // Row 110 has no cell in the XML and keeps its template value 0. Rows 18_001 and 18_002 copy
    // row 18, with canChinh and p0 blanked and the cell names in x0 and x1 renumbered. Both get
    // stt 8, one more than the 7 of row 18, not a running number.
    TktJson expected = TktJson::parse(R"({
 "fTtc": {"phienBan": "001", "mauBC": "BCTC_108", "loaiBc": "BCTC_108",
          "tenBC": "Báo cáo tài chính theo TT108/2025/TT-BTC", "kyBc": "2025", "maDonvi": "ABC.01234.XYZ",
          "tenDonVi": "Sở Tài chính & Kế hoạch", "ngayLapBC": "31122025", "nguoiLapBC": "Nguyễn Văn A",
          "ngayKy": "", "nguoiKy": "Trần Thị B", "nguoiKsoat": "Lê Văn C", "lyDoLoi": "", "trangThai": "TC1",
          "versionD": "9.9.9"},
 "tabs": {
  "1$1": {
   "b1_r6": {"ctId": "b1_r6", "stt": "1", "c1": "Mã số", "n1": "0", "x0": "CTb1_r6_N0:N0", "isAddRow": 0,
             "n0": "7"},
   "100": {"bcvId": "1", "bang": "1", "ctId": "100", "stt": "2", "hienThi": "0", "kieuChu": "B",
           "c1": "A. TÀI SẢN NGẮN HẠN", "c2": "100", "n10": "0", "p0": "{110}+{120}+{130}+{140}+{150}",
           "allownegative": "0$", "mbId": "BCTC_108", "x0": "CT100_N0:N0", "x1": "CT100_N1:N1", "isAddRow": 0,
           "xmlTag": "B01BCTC-THTCHN", "phienBan": "001", "n0": "1500", "n1": "-20"},
   "110": {"ctId": "110", "stt": "3", "n0": "0", "x0": "CT110_N0:N0", "isAddRow": 0}
  },
  "4$5": {
   "18": {"bcvId": "5", "ctId": "18", "stt": "7", "hienThi": "0", "canChinh": "L", "c1": "Chi tiết", "n0": "0",
          "p0": "{18}", "mbId": "BCTC_108", "x0": "CT18_C1:C1", "x1": "CT18_N0:N0", "x2": "", "isAddRow": 1,
          "xmlTag": "BCTC_V05_TMHDLD", "phienBan": "001", "type": null},
   "18_001": {"bcvId": "5", "canChinh": "", "p0": "", "mbId": "BCTC_108", "x0": "CT18_001_C1:C1",
              "x1": "CT18_001_N0:N0", "x2": "", "xmlTag": "BCTC_V05_TMHDLD", "phienBan": "001", "type": null,
              "id": 0, "ctId": "18_001", "stt": 8, "isAddRow": 2, "hienThi": 1, "c1": "Hợp đồng <A>", "n0": "100"},
   "18_002": {"bcvId": "5", "canChinh": "", "p0": "", "mbId": "BCTC_108", "x0": "CT18_002_C1:C1",
              "x1": "CT18_002_N0:N0", "x2": "", "xmlTag": "BCTC_V05_TMHDLD", "phienBan": "001", "type": null,
              "id": 0, "ctId": "18_002", "stt": 8, "isAddRow": 2, "hienThi": 1, "c1": "Hợp đồng B", "n0": "200"}
  },
  "7$1": {"400": {"ctId": "400", "x0": "CT400_N0:N0", "isAddRow": 0, "n0": "9"}}
 },
 "fError": []
})");
    // Comparing the texts also checks the order of members and the difference between "0" and 0,
    // which the file format keeps.
    EXPECT_EQ(TktJsonText(doc), TktJsonText(expected));
    EXPECT_EQ(TktXmlToJson::fileName(doc["fTtc"]), "2025-BCTC_108-ABC.01234.XYZ-31122025.json");
}

TEST(TktXmlToJson, XmlWithoutModelIsCircular24) {
    TktJson doc =
        convert(xmlWith("    <kyBC>2024</kyBC>\r\n    <maDonvi>u1</maDonvi>\r\n",
                        "    <BCTHTC>\r\n      <CT100_N0>3</CT100_N0>\r\n    </BCTHTC>\r\n"
                        "    <B01BCTC-THTCHN>\r\n      <CT110_N0>4</CT110_N0>\r\n    </B01BCTC-THTCHN>\r\n"));
    const TktJson& header = doc["fTtc"];
    // With no mauBC in the XML, mauBC and loaiBc are added at the end, so the order of names
    // differs from a document that states its model.
    std::vector<std::string> names;
    for (const auto& [name, value] : header.items())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"phienBan", "tenBC", "kyBc", "maDonvi", "tenDonVi",
                                               "ngayLapBC", "nguoiLapBC", "ngayKy", "nguoiKy", "nguoiKsoat",
                                               "lyDoLoi", "trangThai", "versionD", "mauBC", "loaiBc"}));
    EXPECT_EQ(header["phienBan"], "001");
    EXPECT_EQ(header["mauBC"], "BCTC_24");
    EXPECT_EQ(header["loaiBc"], "BCTC_24");
    // The unit code is put in upper case, and the empty date leaves its dash behind at the end.
    EXPECT_EQ(TktXmlToJson::fileName(header), "2024-BCTC_24-U1-.json");
    // Circular 24 maps its own B01 element; the map file of the folder still applies.
    EXPECT_EQ(doc["tabs"]["1$1"]["100"]["n0"], "3");
    EXPECT_EQ(doc["tabs"]["1$1"]["110"]["n0"], "4");
    // The first mauBC decides, so a later BCTC_108 changes nothing. Case and surrounding white
    // space don't matter.
    EXPECT_FALSE(TktXmlToJson::isCircular108("<mauBC>BCTC_24</mauBC><mauBC>BCTC_108</mauBC>"));
    EXPECT_TRUE(TktXmlToJson::isCircular108("<mauBC>\r\n bctc_108 </mauBC>"));
}

TEST(TktXmlToJson, ScannerToleratesTheWaysTheXmlIsWritten) {
    // The input mixes a processing instruction, a comment, an empty tag followed by text, repeated
    // names and cell names in the wrong case, to pin down what the scanner does with each.
    TktJson doc = convert(xmlWith(
        "    <?pi x?><!-- ghi chú -->\r\n    <nguoiKsoat>A &amp;lt; B &lt;C&gt; &#39;</nguoiKsoat>\r\n"
        "    <mauBC>BCTC_108</mauBC>\r\n    <nguoiKy/>Người ký sau thẻ rỗng\r\n"
        "    <TENBC>Tên &amp;lt;1&amp;gt;</TENBC>\r\n    <tenBC>  lần sau thắng  </tenBC>\r\n",
        "    <B01BCTC-THTCHN>\r\n      <CT100_N0>1</CT100_N0>\r\n      <CT100_N0>2</CT100_N0>\r\n"
        "      <CT100_N1/>\r\n      <ct110_N0>5</ct110_N0>\r\n      <CT110_n0>6</CT110_n0>\r\n"
        "    </B01BCTC-THTCHN>\r\n"));
    const TktJson& header = doc["fTtc"];
    // Text after an empty tag is taken as the value of that tag.
    EXPECT_EQ(header["nguoiKy"], "Người ký sau thẻ rỗng");
    EXPECT_EQ(header["tenBC"], "lần sau thắng");
    // Entities are decoded once: &amp;lt; becomes &lt; and stops there. Numeric references such as
    // &#39; are left as written.
    EXPECT_EQ(header["nguoiKsoat"], "A &lt; B <C> &#39;");
    const TktJson& row100 = doc["tabs"]["1$1"]["100"];
    // Of two equal cells the later one wins.
    EXPECT_EQ(row100["n0"], "2");
    EXPECT_EQ(row100["n1"], "0");
    // Cell names are matched by exact case, so neither ct110_N0 nor CT110_n0 reaches the row and
    // the template's 0 stays.
    EXPECT_EQ(doc["tabs"]["1$1"]["110"]["n0"], "0");
}

TEST(TktXmlToJson, AddedRowWithoutTemplateRowAndHeaderNamesThatCannotBePaths) {
    TktJson doc = convert(xmlWith("    <mauBC>BCTC_108</mauBC>\r\n    <maDonvi>../x/y</maDonvi>\r\n"
                                  "    <ngayLapBC>01012026</ngayLapBC>\r\n",
                                  "    <B01BCTC-THTCHN>\r\n      <CT77_003_C1>Mới</CT77_003_C1>\r\n"
                                  "    </B01BCTC-THTCHN>\r\n"));
    EXPECT_EQ(TktJsonText(doc["tabs"]["1$1"]["77_003"]),
              R"({"id":0,"ctId":"77_003","stt":1,"isAddRow":2,"hienThi":1,"c1":"M\u1edbi"})");
    // Slashes in the unit code become underscores, so the name remains a single path component.
    // The missing period leaves a leading dash.
    EXPECT_EQ(TktXmlToJson::fileName(doc["fTtc"]), "-BCTC_108-.._X_Y-01012026.json");
}

TEST(TktXmlToJson, EmptyUnitCodeCollapsesTheDashes) {
    // An empty part in the middle would give two dashes in a row; they are merged into one.
    TktJson header =
        TktJson::parse(R"({"kyBc":"2025","loaiBc":"BCTC_108","maDonvi":"","ngayLapBC":"31122025"})");
    EXPECT_EQ(TktXmlToJson::fileName(header), "2025-BCTC_108-31122025.json");
}

TEST(TktXmlToJson, WritesTheEncryptedFileWithShippedTemplates) {
    TktCipher cipher("Thu-nghiem: 40 ky tu ASCII in duoc 0123!");
    // Neither a nor b exists yet, so the conversion has to create the whole chain of folders.
    fs::path folder = freshFolder("zared4-tkt-xml2json") / "a" / "b";
    // The empty template folder selects the shipped templates, which is why versionD below is
    // 2.2.28 and not the 9.9.9 of the fixtures.
    fs::path file = ConvertXmlToTktJson(kFixtures / "treasury.xml", folder, {}, cipher);
    EXPECT_EQ(file, folder / "2025-BCTC_108-ABC.01234.XYZ-31122025.json");
    std::string text = TktFile::readText(file);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    TktJson doc = TktJson::parse(cipher.TktDecrypt(text));
    EXPECT_EQ(doc["fTtc"]["versionD"], "2.2.28");
    // The result has a tab for each of the 63 mapped sheets, including those without cells in the
    // XML.
    EXPECT_EQ(doc["tabs"].size(), 63u);
    EXPECT_EQ(doc["tabs"]["1$1"]["100"]["n1"], "-20");
    EXPECT_EQ(doc["tabs"]["4$5"]["18_002"]["x1"], "CT18_002_N0:N0");
    fs::remove_all(folder.parent_path().parent_path());
}

TEST(TktXmlToJson, TemplateErrorsNameTheirFile) {
    fs::path folder = freshFolder("zared4-tkt-badtemplates");
    fs::create_directories(folder);
    // An array is valid JSON but not the object expected here, and it is reported with the same
    // message as unreadable JSON.
    TktFile::writeText(folder / "tmbctcth.json", "[]");
    TktFile::writeText(folder / "mapXmlHeader.json", "{}");
    try {
        TktXmlToJson::loadTemplates(true, folder);
        ADD_FAILURE();
    } catch (const TktError& error) {
        EXPECT_EQ(std::string(error.what()), "Không đọc được JSON: " + (folder / "tmbctcth.json").string());
    }
    TktFile::writeText(folder / "tmbctcth.json", R"({"4$5": {"18": "not an object"}})");
    TktXmlToJson::Templates templates = TktXmlToJson::loadTemplates(true, folder);
    EXPECT_EQ(templates.version, "2.2.28"); // no ../versionData.json there
    // The section is mapped by hand so that the conversion reaches row 18. That row is a string,
    // so making row 18_001 from it has to throw instead of copying fields.
    templates.sectionMap = TktJson::parse(R"({"5BCTC_V05_TMHDLD": "4$5"})");
    EXPECT_THROW(
        TktXmlToJson::document("<BCTC_V05_TMHDLD><CT18_001_N0>1</CT18_001_N0></BCTC_V05_TMHDLD>", templates),
        TktError);
    fs::remove_all(folder);
}
