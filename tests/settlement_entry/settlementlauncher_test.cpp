/*
 * Clicks through the launcher windows of the settlement reports and checks the messages, table
 * rows and box contents that result. A launcher is built from a registered profile or opened by a
 * menu command, on the units and fee item that the fixture's SetUp puts in the database. VMA_BC
 * and the boxes (quarter, unit, second code) together pick the rows to enter or delete. A click
 * that opens a modal window returns after it closes, so the steps for that window are queued
 * first.
 */
#include "settlementsessiontest.h"

#include "commandregistry.h"
#include "settlementcommands.h"
#include "tviewtimform.h"
#include "twzmemtablemodel.h"

namespace {

class SettlementLauncherTest : public SettlementSessionTest {};

TEST_F(SettlementLauncherTest, EmptyBoxesAreToldInOrderAndNothingIsCalled) {
    TSettlementLauncher launcher(launcherProfile("TVB014P20Form"));
    showActive(launcher);
    ASSERT_NE(launcher.txtMA_DT, nullptr);
    EXPECT_EQ(launcher.VMA_BC, "B014QT") << "the default report code";
    // Yes carries the delete past its question: btXoa asks first and checks the boxes afterwards,
    // leaving two messages a click, while btChapNhan checks at once and leaves one.
    MsgBoxRecorder messages(MsgResult::Yes);
    launcher.btChapNhan->click();
    launcher.btXoa->click();
    launcher.txtMA_DV2->setText("TH01");
    launcher.btChapNhan->click();
    launcher.btXoa->click();
    // Three messages come from the clicks without a unit and three from those with TH01 but no fee
    // item, so the unit is checked first.
    const std::vector<QString> expected = {"Chưa chọn đơn vị cần nhập", "Có chắc chắn xóa không?",
                                           "Chưa chọn đơn vị",          "Chưa chọn phí, lệ phí cần nhập",
                                           "Có chắc chắn xóa không?",   "Chưa chọn phí, lệ phí"};
    EXPECT_EQ(messageTexts(messages), expected);
    EXPECT_EQ(count("kveth.b014qtp2"), 0);

    // This launcher's second code is a source of funds, and the wording follows; the unit is
    // already filled when the buttons are clicked.
    TSettlementLauncher sources(launcherProfile("TVB018P10Form"));
    showActive(sources);
    screenshot(sources, "b018_launcher.png");
    sources.txtMA_DV2->setText("TH01");
    MsgBoxRecorder more(MsgResult::Yes);
    sources.btChapNhan->click();
    sources.btXoa->click();
    EXPECT_EQ(messageTexts(more),
              (std::vector<QString>{"Chưa chọn nguồn kinh phí cần nhập", "Có chắc chắn xóa không?",
                                    "Chưa chọn nguồn kinh phí khác"}));
}

TEST_F(SettlementLauncherTest, PartTwoMakesItsRowsOnceAndDeletesOnlyItsFeeItem) {
    // The second round opens the same quarter, unit and fee item again. Five rows afterwards mean
    // it reused the first round's; making them anew would give ten.
    for (int i = 0; i < 2; ++i)
        withEditor(
            "TVB014P20Form", "B0141QT", 2, "TH01",
            [](TSettlementEditor& ed) { EXPECT_EQ(ed.pMA_DT, "1001"); }, "1001");
    EXPECT_EQ(count("kveth.b014qtp2 WHERE ma_bc = 'B0141QT' AND ma_dt = '1001' AND qui = 2"), 5);
    // Same unit, quarter and report code as above, so the fee item alone separates these rows from
    // the ones to be deleted.
    sql("SELECT kveth.pinsertb014qtp2('DV1', $1::int, 2, 'TH01', '1002', '040', '041', NULL, 'B0141QT')");

    TSettlementLauncher launcher(launcherProfile("TVB014P20Form"));
    // The launcher starts with B014QT, but the rows carry B0141QT.
    launcher.VMA_BC = "B0141QT";
    showActive(launcher);
    launcher.spnQui->setValue(2);
    launcher.txtMA_DV2->setText("TH01");
    launcher.txtMA_DT->setText("1001");
    MsgBoxRecorder yes(MsgResult::Yes);
    launcher.btXoa->click();
    EXPECT_EQ(count("kveth.b014qtp2 WHERE ma_dt = '1001'"), 0);
    EXPECT_EQ(count("kveth.b014qtp2 WHERE ma_dt = '1002'"), 5);
}

TEST_F(SettlementLauncherTest, TheListShowsItsHeadersAndCopiesQuarterUnitAndFeeItem) {
    sql("SELECT kveth.pinsertb014qtp2('DV1', $1::int, 3, 'TH02', '1001', '040', '041', '6050', 'B014QT')");
    TSettlementLauncher launcher(launcherProfile("TVB014P20Form"));
    showActive(launcher);
    ASSERT_TRUE(launcher.cxButton1->isVisible());
    QStringList headers;
    whenFormShows<TViewTimForm>([&](TViewTimForm& list) {
        TWzKbmMemTable* rows = list.dsSrc1->DataSet();
        for (const auto& f : rows->FieldDefs())
            headers << QString::fromStdString(f.displayLabel);
        // The copy does not depend on accepting the list: the boxes must hold its row even after
        // reject().
        list.reject();
    });
    launcher.cxButton1->click();
    EXPECT_EQ(headers, (QStringList{"Quí", "Mã đơn vị", "Tên đơn vị", "Mã PLP", "Tên phí, lệ phí"}));
    EXPECT_EQ(launcher.spnQui->value(), 3);
    EXPECT_EQ(launcher.txtMA_DV2->text(), "TH02");
    EXPECT_EQ(launcher.txtMA_DT->text(), "1001");
    EXPECT_EQ(launcher.txtTen_Dt->text(), "Phí thẩm định");
}

TEST_F(SettlementLauncherTest, MenuCommandsGiveTheReportCodeAndCaption) {
    CommandRegistry commands;
    RegisterSettlementCommands(commands);
    // The report code must come from the command, since one launcher serves several: TvB06BH0Form
    // appears with B06H1, B061BH and B062BH. A menu caption becomes the title for vB014a1Click and
    // dxBarButton47Click, but not for dxBarButton77Click.
    const struct {
        const char* method;
        const char* menuCaption;
        const char* launcher;
        const char* maBc;
        const char* caption;
    } cases[] = {
        {"dxBarButton83Click", "", "TvB0QT0Form", "B011AQT", "Nhập Báo cáo B01.1a/BCQT - Phần I"},
        {"vB019a2Click", "", "TVB0QTP20Form", "B0191QT",
         "Báo cáo quyết toán chi hoạt động khác được để lại (B01.9a/BCQT-Phần II)"},
        {"vB014a1Click", "Nguồn phí (B01.4a/BCQT) - Phần I", "TVB014P10Form", "B0141QT",
         "Nguồn phí (B01.4a/BCQT) - Phần I"},
        {"dxBarButton80Click", "", "TVB013P10Form", "B013QT",
         "Báo cáo quyết toán chi kinh phí hoạt động nghiệp vụ (mật phí)  (B01.3/BCQT)"},
        {"dxBarButton46Click", "", "TvB01QT0Form", "B01QT",
         "Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)"},
        {"dxBarButton47Click", "F01-01/BCQT", "TvF0101QT0Form", "F0101QT", "F01-01/BCQT"},
        {"dxBarButton73Click", "", "TvB06BH0Form", "B06H1", "Nhập Báo cáo B06/BHXH - Phần I"},
        {"dxBarButton74Click", "", "TvB06BH20Form", "B06H2", "Nhập Báo cáo B06/BHXH - Phần II"},
        {"dxBarButton75Click", "", "TvB06BH0Form", "B061BH", "Nhập Báo cáo B06.1/BHXH - Phần I"},
        {"dxBarButton76Click", "", "TVB061BH20Form", "B061BH2", "Nhập Báo cáo B06.1/BHXH - Phần II"},
        {"dxBarButton77Click", "Mục bất kỳ", "TvB06BH0Form", "B062BH", "Nhập Báo cáo B06.2/BHXH"},
        {"dxBarButton78Click", "", "TVB071QT0Form", "B071QT",
         "Báo cáo tình hình quyết toán thu nộp ngân sách (B07/BCQT-Phần I)"},
        {"dxBarButton79Click", "", "TVB072QT0Form", "B072QT",
         "Báo cáo tình hình quyết toán thu nộp ngân sách (B07/BCQT-Phần II)"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a launcher that does not appear leaves empty strings rather than
        // the previous case's values.
        QString seen[3];
        whenFormShows<TStatementLauncher>([&](TStatementLauncher& launcher) {
            seen[0] = launcher.objectName();
            seen[1] = launcher.VMA_BC;
            seen[2] = launcher.windowTitle();
            launcher.reject();
        });
        CommandContext context;
        context.caption = QString::fromUtf8(c.menuCaption);
        ASSERT_TRUE(commands.Run(c.method, context));
        EXPECT_EQ(seen[0], c.launcher) << c.method;
        EXPECT_EQ(seen[1], c.maBc) << c.method;
        EXPECT_EQ(seen[2], QString::fromUtf8(c.caption)) << c.method;
    }
}

} // namespace
