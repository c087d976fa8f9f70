// The sentences of the approval notices, byte for byte as the notices print them: the leading blanks, the
// double blank of the fee notice, the trailing blank of the B01.x announcements and none on B06.2.
#include "noticesentences.h"
#include "reportkinds.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The expected sentences below spell out both names, so changing either constant means changing
// those texts as well.
const QString kUnit = QStringLiteral("Trường Mầm non Hoa Sen");
const QString kTen2 = QStringLiteral("Phòng Giáo dục và Đào tạo");

struct Case {
    int rid; // the notice's catalogue id
    // 0 stands for the whole year, 1 to 4 for a quarter.
    int quarter;
    // The name of the source or fee that goes into the sentence; empty for the notices that take
    // none.
    QString extra;
    QString canCu;
    QString thongBao;
    QString tieuDeChu;
    // Without a value the notice must have no second caption; an empty string would not count as
    // equal to that.
    std::optional<QString> tieuDeChu2;
};

// Each case goes from the catalogue id to the wording of that notice, which is then filled for
// 2025. The expected texts are written out rather than built from the wording, so that a changed
// blank in the catalogue shows up here.
TEST(NoticeSentences, EveryFormAndQuarterExactly) {
    // The basis sentence starts with eight blanks, the announcement below with seven.
    const QString b06Basis =
        "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
        "chế độ BHXH năm 2025 của Trường Mầm non Hoa Sen;";
    const QString b06Announce =
        "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí "
        "chi chế độ BHXH năm 2025 của Trường Mầm non Hoa Sen như sau:";
    // The B06 cases use this caption for the year and for quarters alike.
    const QString periodCaption = "Ấn định số quyết toán chi kỳ này là (viết bằng chữ):";
    const QString yearCaption = "Ấn định số quyết toán năm 2025 là (viết bằng chữ):";
    // Only the opening of the sentence: the cases append the period and the unit, so that year and
    // quarter share it.
    const QString b062Basis =
        "        Sau khi thẩm định báo cáo quyết toán chi kinh phí khám bệnh, chữa bệnh bảo "
        "hiểm y tế; kinh phí chăm sóc sức khỏe ban đầu và kinh phí được cấp từ quỹ BHYT";
    const QString b062Announce = "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán như sau:";
    // Differs from the B06.2 announcement only by the blank at the end, so the two must not be
    // merged.
    const QString plainAnnounce = b062Announce + " ";
    std::vector<Case> cases = {
        {150016, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí hoạt động thường xuyên năm 2025 "
         "của "
         "Trường Mầm non Hoa Sen;",
         "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí hoạt động "
         "thường "
         "xuyên năm 2025 của Trường Mầm non Hoa Sen như sau:",
         yearCaption,
         QString("Ấn định giá trị nguyên liệu, vật liệu, công cụ, dụng cụ đã sử dụng năm 2025 là (viết bằng "
                 "chữ):")},
        {150017, 0, "Viện trợ",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí Viện trợ năm 2025 của Trường Mầm "
         "non "
         "Hoa Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        // Without a source the name leaves two blanks in a row.
        {150017, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí  năm 2025 của Trường Mầm non Hoa "
         "Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {150018, 0, "Phí thẩm định",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn  phí, lệ phí: Phí thẩm định năm 2025 của "
         "Trường "
         "Mầm non Hoa Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {150019, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi kinh phí mật phí năm 2025 của Trường Mầm non Hoa "
         "Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {150021, 0, "", b06Basis, b06Announce, periodCaption, std::nullopt},
        // A quarter's B06 notice still names the year only.
        {150021, 2, "", b06Basis, b06Announce, periodCaption, std::nullopt},
        {150022, 0, "",
         "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi quản lý "
         "BHXH "
         "năm 2025 của Trường Mầm non Hoa Sen;",
         "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí chi quản lý "
         "BHXH "
         "năm 2025 của Trường Mầm non Hoa Sen như sau:",
         periodCaption, std::nullopt},
        {150023, 0, "", b062Basis + " năm 2025 của Trường Mầm non Hoa Sen;", b062Announce, yearCaption,
         std::nullopt},
    };
    // Adds two cases per quarter, eight in all. The quarter stands before the year, as in "quí 2
    // năm 2025".
    for (int q = 1; q <= 4; ++q) {
        const QString quarter = QString::number(q);
        cases.push_back(
            {150022, q, "",
             "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
             "quản lý BHXH quí " +
                 quarter + " năm 2025 của Trường Mầm non Hoa Sen;",
             "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí chi "
             "quản lý BHXH quí " +
                 quarter + " năm 2025 của Trường Mầm non Hoa Sen như sau:",
             periodCaption, std::nullopt});
        // For a quarter the caption of this notice says "quí này" without number or year, whereas
        // its yearly case names 2025.
        cases.push_back({150023, q, "",
                         b062Basis + " quí " + quarter + " năm 2025 của Trường Mầm non Hoa Sen;",
                         b062Announce, "Ấn định số quyết toán quí này là (viết bằng chữ):", std::nullopt});
    }
    // EXPECT lets the loop go on after a mismatch, so one run reports all differing sentences; the
    // trace tells which id and quarter they belong to.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rid << " quí " << c.quarter);
        // The id must belong to a report kind that has a notice record, as both pointers are
        // followed unchecked.
        const NoticeSentences s = noticeSentences(FindReportKind(c.rid).kind->notice->wording, c.quarter,
                                                  2025, kUnit, kTen2, c.extra);
        EXPECT_EQ(s.canCu, c.canCu);
        EXPECT_EQ(s.thongBao, c.thongBao);
        EXPECT_EQ(s.tieuDeChu, c.tieuDeChu);
        EXPECT_EQ(s.tieuDeChu2, c.tieuDeChu2);
    }
}

// The names are filled in one pass: a unit or source whose name holds braces prints as typed. A name the
// wording does not know is a fault of the notice's record.
TEST(NoticeSentences, NamesAreFilledOnceAndUnknownNamesRaise) {
    // The second caption is left out of the wording, which is why tieuDeChu2 is expected to be
    // empty below.
    const NoticeWording wording{"{unit} {extra} {year}", "{ten2}", "{period}"};
    // The values are themselves placeholders: the unit is "{year}", ten2 is "{unit}" and the extra
    // is "{ten2}". Filling the result a second time would turn the unit into 2025 and fail the
    // next check.
    const NoticeSentences s = noticeSentences(wording, 3, 2025, "{year}", "{unit}", "{ten2}");
    // The wording holds no leading blanks, so the eight here and the seven of the next sentence
    // are added by noticeSentences; the caption gets none.
    EXPECT_EQ(s.canCu, "        {year} {ten2} 2025");
    EXPECT_EQ(s.thongBao, "       {unit}");
    // With quarter 3, {period} becomes the quarter and the year together.
    EXPECT_EQ(s.tieuDeChu, "quí 3 năm 2025");
    EXPECT_EQ(s.tieuDeChu2, std::nullopt);
    // A quarter reaches the text through {period}; {quarter} is not a known name and raises even
    // though a quarter is passed.
    EXPECT_THROW(noticeSentences({"{quarter}", "", ""}, 0, 2025, "", "", ""), std::logic_error);
    // A brace that is never closed raises the same kind of error instead of being printed as it
    // stands.
    EXPECT_THROW(noticeSentences({"{unit", "", ""}, 0, 2025, "", "", ""), std::logic_error);
}

} // namespace
