/*
 * Checks the steps between a report form and its printed page: binding the boxes to statement
 * parameters, refusing a missing unit, composing headings, adjusting a layout's styles and finding
 * its file. The binding, message and heading functions are tried without a layout; the style
 * changes need a parsed one and a Qt application. Finding files works on a shared list of root
 * folders, which the test changes and puts back.
 */
#include "qtapp.h"
#include "reportheadings.h"
#include "reportlayout.h"
#include "reportparams.h"
#include "statements.h"
#include "templatelocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ReportParams, BindsBoxesForUnitsAndLeavesThemNullWhenConsolidated) {
    TWzKbmMemTable statement;
    statement.SetStatement(Statements::qB01TCFunction);
    // With 0 as the third value, quarter, block and unit come from the boxes. Spaces are trimmed,
    // so " DV01 " binds as DV01 and a blank box as NULL.
    BindReportParams(statement, {"DEMO", 2025, 0, 2, "  ", " DV01 ", {}});
    EXPECT_EQ(statement.ParamByName("PMA_DV2").value, Value("DEMO"));
    EXPECT_EQ(statement.ParamByName("pnam").value, Value(2025));
    EXPECT_EQ(statement.ParamByName("pqui").value, Value(2));
    EXPECT_TRUE(statement.ParamByName("pma_khoi").value.isNull()) << "an empty box is NULL";
    EXPECT_EQ(statement.ParamByName("pma_dv").value, Value("DV01"));
    // With 10 the boxes are filled, yet quarter, block and unit become NULL. Binding again also
    // has to clear the 2 and DV01 left from the first time.
    BindReportParams(statement, {"DEMO", 2025, 10, 2, "K1", "DV01", {}});
    EXPECT_TRUE(statement.ParamByName("pqui").value.isNull());
    EXPECT_TRUE(statement.ParamByName("pma_dv").value.isNull());
    EXPECT_TRUE(statement.ParamByName("pma_khoi").value.isNull());
}

TEST(ReportParams, UnitCheck) {
    struct Case {
        const char* unit;
        bool admin, dev, boxEnabled;
        bool refused;
    };
    // A blank unit is refused when the user is neither admin nor dev and the box is enabled;
    // changing any one of these four lets the report through.
    const std::vector<Case> cases = {
        {"", false, false, true, true}, {" ", false, false, true, true}, {"DV1", false, false, true, false},
        {"", true, false, true, false}, {"", false, true, true, false},  {"", false, false, false, false},
    };
    const UnitCheck unit;
    for (const Case& c : cases)
        EXPECT_EQ(UnitCheckMessage(unit, c.unit, c.admin, c.dev, c.boxEnabled).isEmpty(), !c.refused)
            << c.unit;
    EXPECT_EQ(UnitCheckMessage(unit, "", false, false, true), "Chưa chọn đơn vị");
    // The account of the one-account listing is wanted from everyone, and no box means no check.
    const UnitCheck account{"txtMA_DV2", "Chưa chọn tài khoản", true, true};
    EXPECT_EQ(UnitCheckMessage(account, "", true, true, false), "Chưa chọn tài khoản");
    EXPECT_EQ(UnitCheckMessage(account, "111", false, false, true), "");
    EXPECT_EQ(UnitCheckMessage(UnitCheck{nullptr}, "", false, false, true), "");
}

TEST(ReportHeadings, Composers) {
    using namespace ReportHeadings;
    EXPECT_EQ(Title("bảng cân đối", "  "), "BẢNG CÂN ĐỐI");
    // Parts are upper-cased and joined by a carriage return; a blank part leaves no separator.
    EXPECT_EQ(Title("a", "năm 2025"), "A\rNĂM 2025");
    EXPECT_EQ(Title(" ", "b"), "B");
    EXPECT_EQ(Title("", ""), "");
    EXPECT_EQ(Period(0, 2025), "Năm: 2025");
    EXPECT_EQ(Period(2, 2025), "Quí 2 năm 2025");
    EXPECT_EQ(PositionDate(0, 2025), "Tại ngày 31 tháng 12 năm 2025");
    // The date is the last day of the quarter, here 30 June; quarter 0 stands for the whole year.
    EXPECT_EQ(PositionDate(2, 2024), "Tại ngày 30 tháng 6 năm 2024");
    // The flag puts the code before the name. An entry with a blank code is dropped even if it has
    // a name.
    EXPECT_EQ(Object({{"Khối: ", "K1", " Khối giáo dục ", false}, {"Đơn vị: ", " DV1", "Trường A", true}}),
              "Khối: Khối giáo dục\rĐơn vị: DV1 - Trường A");
    EXPECT_EQ(Object({{"Khối: ", "", "x", false}, {"Đơn vị: ", "DV1", "Trường A", true}}),
              "Đơn vị: DV1 - Trường A");
    EXPECT_TRUE(LevelLines(4, "a", "b", "c").empty());
    const auto level3 = LevelLines(3, "Sở y tế", "bệnh viện", "ubnd tỉnh");
    ASSERT_EQ(level3.size(), 3u);
    // The third argument goes into the first line and the second into the last, so the lines do
    // not follow the order of the arguments.
    EXPECT_EQ(level3[0].second, "ĐƠN VỊ DỰ TOÁN CẤP 1: UBND TỈNH");
    EXPECT_EQ(level3[2].second, "ĐƠN VỊ KT TRUNG GIAN 2: BỆNH VIỆN");
    const auto memos = Signatures("sở tài chính", "Phòng 'A'", "Nguyễn Văn A", [](const QString& name) {
        return name == "KTT" ? QString("Kế toán trưởng") : QString();
    });
    // Only the chief accountant's title is set: the other titles stay the layout's own.
    EXPECT_EQ(memos.size(), 2u + 5 + 3 * 4);
    EXPECT_EQ(memos[0].second, "SỞ TÀI CHÍNH");
    EXPECT_EQ(memos[1].second, "Phòng 'A'");
    for (const auto& [name, value] : memos) {
        if (name.startsWith("txtTEN_NLB")) {
            EXPECT_EQ(value, "Nguyễn Văn A");
        } else if (name.startsWith("txtTEN_KTT")) {
            EXPECT_EQ(value, "");
        } else if (name.startsWith("txtKTT")) {
            EXPECT_EQ(value, "Kế toán trưởng");
        } else {
            EXPECT_FALSE(name.startsWith("txtNLB") || name.startsWith("txtTTDV")) << name.toStdString();
        }
    }
}

TEST(ReportHeadings, StylesAndUnitNames) {
    ensureQtApp();
    ReportLayout layout =
        ReportLayout::Parse(R"(<report><styles><style name="stlTEN_CQ1" font="Arial" size="9"/>
        <style name="stlDETAILS" frame="l"/></styles><band kind="title" height="10">
        <item name="txtTEN_CQ1" w="30" style="stlTEN_CQ1" text="BỘ TÀI CHÍNH VÀ CÁC ĐƠN VỊ"/>
        <item name="txtTEN_CQ2" y="5" w="30" text="Sở"/></band></report>)",
                            "x.xml");
    ReportHeadings::ChangeStyles(layout);
    EXPECT_EQ(layout.style("stlTEN_CQ1")->font, "Times New Roman");
    EXPECT_EQ(layout.style("stlTEN_CQ1")->size, 12);
    EXPECT_TRUE(layout.style("stlTEN_CQ1")->bold);
    EXPECT_TRUE(layout.style("stlDETAILS")->hasFrame('b'));
    EXPECT_TRUE(layout.style("stlDETAILS")->dottedFrame);
    ReportHeadings::EqualizeUnitNames(layout);
    EXPECT_DOUBLE_EQ(layout.item("txtTEN_CQ1")->rect.width(), layout.item("txtTEN_CQ2")->rect.width());
    // Both items start 30 mm wide. The short text alone would not need more than 40, so its width
    // comes from the longer one.
    EXPECT_GT(layout.item("txtTEN_CQ2")->rect.width(), 40);
    EXPECT_TRUE(layout.item("txtTEN_CQ2")->align & Qt::AlignHCenter);
}

TEST(TemplateLocator, WindowsNamesFindFilesWhateverTheirCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Reports/Sub");
    QFile(dir.filePath("Reports/Sub/B01tc.xml")).open(QIODevice::WriteOnly);
    // The folder goes to the front to be searched first and is taken off again below, or later
    // tests would look in a deleted folder.
    TemplateLocator::Roots().prepend(dir.path() + "/");
    // Each part of the path matches whatever its case, and a backslash counts as a separator. A
    // file that is not found gives the path as asked, under the first root.
    EXPECT_EQ(TemplateLocator::Find("REPORTS", "sub\\b01TC.XML"), dir.path() + "/Reports/Sub/B01tc.xml");
    EXPECT_EQ(TemplateLocator::Find("REPORTS", "khong.xml"), dir.path() + "/REPORTS/khong.xml");
    TemplateLocator::Roots().removeFirst();
}

} // namespace
