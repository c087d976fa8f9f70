// The sentences of the approval notices, byte for byte as the notices print them: the leading blanks, the
// double blank of the fee notice, the trailing blank of the B01.x announcements and none on B06.2.
#include "noticesentences.h"

#include <gtest/gtest.h>

namespace {

const QString kUnit = QStringLiteral("Trường Mầm non Hoa Sen");
const QString kTen2 = QStringLiteral("Phòng Giáo dục và Đào tạo");

struct Case {
    NoticeForm form;
    int quarter;
    QString extra;
    QString canCu;
    QString thongBao;
    QString tieuDeChu;
    std::optional<QString> tieuDeChu2;
};

TEST(NoticeSentences, EveryFormAndQuarterExactly) {
    const QString b06Basis =
        "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
        "chế độ BHXH năm 2025 của Trường Mầm non Hoa Sen;";
    const QString b06Announce =
        "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí "
        "chi chế độ BHXH năm 2025 của Trường Mầm non Hoa Sen như sau:";
    const QString periodCaption = "Ấn định số quyết toán chi kỳ này là (viết bằng chữ):";
    const QString yearCaption = "Ấn định số quyết toán năm 2025 là (viết bằng chữ):";
    const QString b062Basis =
        "        Sau khi thẩm định báo cáo quyết toán chi kinh phí khám bệnh, chữa bệnh bảo "
        "hiểm y tế; kinh phí chăm sóc sức khỏe ban đầu và kinh phí được cấp từ quỹ BHYT";
    const QString b062Announce = "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán như sau:";
    const QString plainAnnounce = b062Announce + " ";
    std::vector<Case> cases = {
        {NoticeForm::B011, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí hoạt động thường xuyên năm 2025 "
         "của "
         "Trường Mầm non Hoa Sen;",
         "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí hoạt động "
         "thường "
         "xuyên năm 2025 của Trường Mầm non Hoa Sen như sau:",
         yearCaption,
         QString("Ấn định giá trị nguyên liệu, vật liệu, công cụ, dụng cụ đã sử dụng năm 2025 là (viết bằng "
                 "chữ):")},
        {NoticeForm::B018, 0, "Viện trợ",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí Viện trợ năm 2025 của Trường Mầm "
         "non "
         "Hoa Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        // Without a source the name leaves two blanks in a row.
        {NoticeForm::B018, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí  năm 2025 của Trường Mầm non Hoa "
         "Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {NoticeForm::B014, 0, "Phí thẩm định",
         "        Sau khi thẩm định báo cáo quyết toán chi nguồn  phí, lệ phí: Phí thẩm định năm 2025 của "
         "Trường "
         "Mầm non Hoa Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {NoticeForm::B013, 0, "",
         "        Sau khi thẩm định báo cáo quyết toán chi kinh phí mật phí năm 2025 của Trường Mầm non Hoa "
         "Sen;",
         plainAnnounce, yearCaption, std::nullopt},
        {NoticeForm::B06, 0, "", b06Basis, b06Announce, periodCaption, std::nullopt},
        // A quarter's B06 notice still names the year only.
        {NoticeForm::B06, 2, "", b06Basis, b06Announce, periodCaption, std::nullopt},
        {NoticeForm::B061, 0, "",
         "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi quản lý "
         "BHXH "
         "năm 2025 của Trường Mầm non Hoa Sen;",
         "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí chi quản lý "
         "BHXH "
         "năm 2025 của Trường Mầm non Hoa Sen như sau:",
         periodCaption, std::nullopt},
        {NoticeForm::B062, 0, "", b062Basis + " năm 2025 của Trường Mầm non Hoa Sen;", b062Announce,
         yearCaption, std::nullopt},
    };
    for (int q = 1; q <= 4; ++q) {
        const QString quarter = QString::number(q);
        cases.push_back(
            {NoticeForm::B061, q, "",
             "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
             "quản lý BHXH quí " +
                 quarter + " năm 2025 của Trường Mầm non Hoa Sen;",
             "       Phòng Giáo dục và Đào tạo thông báo phê duyệt quyết toán chi nguồn kinh phí chi "
             "quản lý BHXH quí " +
                 quarter + " năm 2025 của Trường Mầm non Hoa Sen như sau:",
             periodCaption, std::nullopt});
        cases.push_back({NoticeForm::B062, q, "",
                         b062Basis + " quí " + quarter + " năm 2025 của Trường Mầm non Hoa Sen;",
                         b062Announce, "Ấn định số quyết toán quí này là (viết bằng chữ):", std::nullopt});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.form) << " quí " << c.quarter);
        const NoticeSentences s = noticeSentences(c.form, c.quarter, 2025, kUnit, kTen2, c.extra);
        EXPECT_EQ(s.canCu, c.canCu);
        EXPECT_EQ(s.thongBao, c.thongBao);
        EXPECT_EQ(s.tieuDeChu, c.tieuDeChu);
        EXPECT_EQ(s.tieuDeChu2, c.tieuDeChu2);
    }
}

} // namespace
