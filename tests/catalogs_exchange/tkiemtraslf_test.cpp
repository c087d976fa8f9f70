/*
 * Tests the form that lists failed report checks and opens the editor for either side of a check.
 * The fixture replaces the form's data source, its count of imported rows and the global statement
 * opener with lambdas that record their calls, so no database or real editor is needed. The accept
 * button fills the list, after which OpenSide works on the current row and ends in an opened
 * editor, a message or nothing. The second test covers the visible columns and the export to a
 * workbook.
 */
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "sampletables.h"
#include "statementopener.h"
#include "tkiemtraslf.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Failed checks as the check function returns them; DV2's statements came in through the import schema.
struct CheckFixture {
    CheckFixture() {
        // Row 0 has no line code on its right side, row 1 points to C08 on its right, and row 2
        // belongs to DV2. Each row thereby leads to a different outcome for its left and right
        // side.
        form.FetchList = [](TWzClientQuery& list) {
            list.LoadRows({makeField("ma_dv", ValueType::Text), makeField("mo_ta", ValueType::Text),
                           makeField("ve_trai", ValueType::Decimal), makeField("ve_phai", ValueType::Decimal),
                           makeField("ma_dv2", ValueType::Text), makeField("ma_bc_trai", ValueType::Text),
                           makeField("ma_ct_trai", ValueType::Text), makeField("ma_bc_phai", ValueType::Text),
                           makeField("ma_ct_phai", ValueType::Text)},
                          {{"DV1", "Báo cáo B02TC, dòng 10: số cuối năm khác số tính theo công thức",
                            Decimal::parse("1234567"), Decimal::parse("-1234566"), "T1", "B02TC", "10",
                            "B02TC", Value()},
                           {"DV1", "Thuyết minh khớp B02", Decimal::parse("5"), Decimal::parse("4"), "T1",
                            "B04TC", "3001", "C08", "01"},
                           {"DV2", "Tiền B02 khớp B03", Decimal::parse("5"), Decimal::parse("4"), "T1",
                            "B02TC", "01", "B03ATC", "20"}});
            return true;
        };
        // Three answers are played: DV2 has 3 imported rows, other units have none, and B03ATC
        // fails with an exception whatever the unit. The call is recorded before the throw, so the
        // failing one shows up in counted too.
        form.CountImported = [this](const QString& report, const QString& unit) -> long long {
            counted.push_back(report + "/" + unit);
            if (report == "B03ATC")
                throw std::runtime_error("Mất kết nối");
            return unit == "DV2" ? 3 : 0;
        };
        // The opener is global and this lambda captures the fixture. Returning false for B04TC
        // plays a report that has no entry screen.
        SetStatementOpener(
            [this](QWidget*, const QString& report, const QString& unit, int quarter, const QString& line) {
                opened.push_back(report + "/" + unit + "/" + QString::number(quarter) + "/" + line);
                return report != "B04TC";
            });
    }
    // Clears the global opener, which would otherwise keep a pointer to a destroyed fixture.
    ~CheckFixture() { SetStatementOpener({}); }

    // Members are initialised in declaration order, so this must stay above form: a widget cannot
    // be built before the application object exists.
    bool qtReady = (ensureQtApp(), true);
    TKiemTraSLF form;
    QStringList counted, opened;
};

TEST(TKiemTraSLFTest, EachSideOpensItsEditorOrSaysWhyNot) {
    CheckFixture f;
    MsgBoxRecorder messages;
    // With an empty list there is no current row, and the form must warn instead of reading one.
    f.form.OpenSide(true); // nothing listed yet
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Vế trái không có màn hình nhập tương ứng");
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Warning);

    f.form.btChapNhan->click();
    ASSERT_EQ(f.form.ds->rowCount(), 3);
    struct Case {
        int row;
        bool left;
        QString message; // empty: none
        QString opened;  // empty: nothing opened
    };
    const std::vector<Case> cases = {
        {0, true, "", "B02TC/DV1/0/10"},
        {0, false, "Vế phải không có màn hình nhập tương ứng", ""},
        {1, true, "Chưa có màn hình nhập báo cáo B04TC trong chương trình", "B04TC/DV1/0/3001"},
        {1, false, "", ""}, // C08 is no report this form opens
        {2, true, "Đơn vị này nhận dữ liệu từ KVE, yêu cầu đơn vị gửi lại báo cáo", ""},
        {2, false, "Mất kết nối", ""},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure report: row 1 left is 1 * 2 + 1 = 3, row 2
        // right is 4.
        SCOPED_TRACE(c.row * 2 + c.left);
        // Messages and openings are judged per case, while counted keeps growing and is compared
        // once after the loop.
        messages.requests.clear();
        f.opened.clear();
        f.form.ds->SetCurrentRow(c.row);
        f.form.OpenSide(c.left);
        EXPECT_EQ(messages.requests.empty() ? QString() : messages.requests[0].text, c.message);
        EXPECT_EQ(f.opened.join(","), c.opened);
    }
    // Six cases give four counts: the right sides of rows 0 and 1 are settled before the form asks
    // for imported data.
    EXPECT_EQ(f.counted.join(","), "B02TC/DV1,B04TC/DV1,B02TC/DV2,B03ATC/DV2");
}

TEST(TKiemTraSLFTest, TheListShowsFourColumnsAndGoesToAWorkbook) {
    CheckFixture f;
    f.form.btChapNhan->click();
    QStringList captions;
    // The list was loaded with nine fields; the hidden ones are skipped so that only what the user
    // sees is compared.
    for (int c = 0; c < f.form.GrdBaseDm->View()->model()->columnCount(); ++c)
        if (!f.form.GrdBaseDm->View()->isColumnHidden(c))
            captions << f.form.GrdBaseDm->View()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions.join(","), "Mã đơn vị,Mô tả lỗi,Vế trái,Vế phải");
    // Column 3 is the right-hand value: -1234566 is shown in parentheses with dots between the
    // thousands.
    EXPECT_EQ(f.form.ds->data(f.form.ds->index(0, 3)).toString(), "(1.234.566)");

    QTemporaryDir dir;
    const QString file = dir.filePath("kiemtra.XLSX");
    // Stands in for the file dialog, which would block the test. The upper-case extension checks
    // that the export accepts it as typed.
    f.form.AskFileName = [&] { return file; };
    MsgBoxRecorder messages;
    f.form.cxButton1->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Xuat du lieu thanh cong!");
    EXPECT_GT(QFileInfo(file).size(), 0);

    // An empty name is what a cancelled dialog gives; the export must then end without a message.
    f.form.AskFileName = [] { return QString(); };
    messages.requests.clear();
    f.form.cxButton1->click();
    EXPECT_TRUE(messages.requests.empty());

    // Saves a picture only when the variable names a folder; nothing is asserted about it.
    if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR")) {
        f.form.show();
        f.form.grab().save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") +
                           QStringLiteral("/tkiemtraslf.png"));
    }
}

} // namespace
