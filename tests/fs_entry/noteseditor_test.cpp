/*
 * Drives the statement editor as a user would: a launcher form opens it, the steps of a test move,
 * click and read cells inside it, and files or saved rows are examined afterwards. Each editor
 * test first creates its lines with a server function and adjusts some amounts by SQL, then hands
 * its steps to openFromLauncher, which runs them while the editor is modal. Cells are found by
 * field name and compared by their displayed text.
 */
#include "bctcprofiles.h"
#include "commandregistry.h"
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "notessectionlayout.h"
#include "registeredprofiles.h"
#include "statementcommands.h"
#include "statementsessiontest.h"
#include "tstatementeditor.h"
#include "tstatementlauncher.h"
#include "tthdmdf.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Unit DV1 with school TH01 of this year, the program's data module logged on to a server on the test
// database.
class NotesEditorTest : public StatementSessionTest {
protected:
    // The unit's row goes in before logOn, so the session starts with it in the database.
    void SetUp() override {
        sql("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('DV1', $1, 'TH01', 'Trường Tiểu học Hòa Bình')");
        logOn();
    }

    // PostgreSQL refuses a call whose parameters do not match the placeholders in its text, so the
    // year is passed when "$1" occurs and an empty list otherwise.
    std::vector<std::optional<std::string>> yearIfNamed(const std::string& text) {
        if (text.find("$1") == std::string::npos)
            return {};
        return {year_};
    }
    void sql(const std::string& text) { admin_.exec(text, yearIfNamed(text)); }

    void openFromLauncher(const char* reportCode, std::function<void(TStatementEditor&)> steps) {
        TStatementLauncher launcher(*ProfileOfCode(reportCode));
        showActive(launcher);
        launcher.txtMA_DV2->setText("TH01");
        bool ran = false;
        // The click below does not return while the editor is modal, so the steps are armed
        // beforehand and run from the nested event loop. A failed ASSERT inside steps leaves just
        // steps, and the editor is still closed; a failed ASSERT here leaves ran false, which
        // fails the test after the click.
        auto* poll = whenModalShows([&](QWidget& modal) {
            auto* editor = qobject_cast<TStatementEditor*>(&modal);
            ASSERT_NE(editor, nullptr);
            showActive(*editor);
            steps(*editor);
            ran = true;
            // Steps that saved may have closed the editor already; one that is still open is
            // rejected so that the click can return.
            if (editor->isVisible())
                static_cast<QDialog*>(editor)->done(QDialog::Rejected);
        });
        launcher.btChapNhan->click();
        if (!ran)
            delete poll;
        EXPECT_TRUE(ran);
    }

    // Compares displayed text, so the value must be given as the grid shows it; -1 when no row has
    // it.
    static int rowOf(TStatementEditor& ed, const char* field, const char* value) {
        auto* model = ed.GrdBaseDmView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(ed.IndexOf(r, field), Qt::DisplayRole).toString() == value)
                return r;
        return -1;
    }
    static std::string cell(TStatementEditor& ed, int row, const char* field) {
        return ed.GrdBaseDmView()
            ->model()
            ->data(ed.IndexOf(row, field), Qt::DisplayRole)
            .toString()
            .toStdString();
    }
    static bool shown(TStatementEditor& ed, const char* field) {
        auto* table = qobject_cast<QTableView*>(ed.GrdBaseDmView());
        return !table->isColumnHidden(ed.IndexOf(0, field).column());
    }
    // The line band and the amount band of the notes grid: the widths of their shown columns together.
    static std::pair<int, int> bandWidths(TStatementEditor& ed) {
        // Here tong_cong counts in the line band, beside the name, and not with cot1 to cot7.
        auto* table = qobject_cast<QTableView*>(ed.GrdBaseDmView());
        auto sum = [&](std::initializer_list<const char*> fields) {
            int width = 0;
            for (const char* f : fields)
                if (shown(ed, f))
                    width += table->columnWidth(ed.IndexOf(0, f).column());
            return width;
        };
        return {sum({"stt", "ten_hieu", "tong_cong", "ma_kh", "ten_kh"}),
                sum({"so_cuoi", "so_dau", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7"})};
    }
    static std::string caption(TStatementEditor& ed, const char* field) {
        return ed.GrdBaseDmView()
            ->model()
            ->headerData(ed.IndexOf(0, field).column(), Qt::Horizontal)
            .toString()
            .toStdString();
    }
};

TEST_F(NotesEditorTest, B04SectionsChangeColumnsAndCaptionsAndTheEngineRuns) {
    sql("SELECT kveth.pinsertb04tc('DV1', $1::int, 0, 'TH01')");
    sql("UPDATE kveth.b0tc SET cot1 = 100.4, cot2 = 50 WHERE ma_ct = '30911005'");
    sql("UPDATE kveth.b0tc SET so_cuoi = 7 WHERE ma_ct IN ('301010', '301020')");
    // A template change of a formula applies at once, and nothing of the template is written back.
    sql("UPDATE kveth.dmmaubctc SET congthuc = '+02;+03;' WHERE ma_bc = 'B04TC' AND ma_ct = '301000'");
    openFromLauncher("B04TC", [&](TStatementEditor& ed) {
        EXPECT_EQ(ed.CurrentField(), "so_cuoi");
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "301000"), "so_cuoi"), "") << "no pass at opening";

        ed.GoToRow(rowOf(ed, "ma_ct", "302010"));
        EXPECT_TRUE(shown(ed, "cot1"));
        EXPECT_FALSE(shown(ed, "so_cuoi"));
        EXPECT_EQ(caption(ed, "cot1"), "Số cuối năm - Giá trị ghi sổ");
        // Four amount columns of 140 and 20 more make 580. The line band goes from 600 to 1000
        // when the customer columns come in, as on 304005 below.
        EXPECT_EQ(bandWidths(ed), std::make_pair(600, 4 * 140 + 20));
        ed.GoToRow(rowOf(ed, "ma_ct", "3081010"));
        EXPECT_EQ(caption(ed, "cot3"), "Số đầu năm - Giá gôc");
        EXPECT_FALSE(shown(ed, "ma_kh"));
        ed.GoToRow(rowOf(ed, "ma_ct", "304005"));
        EXPECT_TRUE(shown(ed, "ma_kh"));
        EXPECT_EQ(bandWidths(ed), std::make_pair(1000, 4 * 140 + 20));
        ed.GoToRow(rowOf(ed, "ma_ct", "30911010"));
        EXPECT_TRUE(shown(ed, "tong_cong"));
        EXPECT_TRUE(shown(ed, "cot6"));
        EXPECT_EQ(caption(ed, "cot1"), "Nhà, công trình xây dựng");
        EXPECT_EQ(bandWidths(ed), std::make_pair(600, 7 * 140 + 20));
        screenshot(ed, "b04.png");

        ed.cxButton3->click();
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "301000"), "so_cuoi"), "14");
        const int fixedAssets = rowOf(ed, "ma_ct", "30911020");
        EXPECT_EQ(cell(ed, fixedAssets, "cot1"), "100");
        EXPECT_EQ(cell(ed, fixedAssets, "tong_cong"), "150");
        ed.GoToRow(rowOf(ed, "ma_ct", "313005"));
        EXPECT_TRUE(shown(ed, "so_cuoi"));
        EXPECT_FALSE(shown(ed, "tong_cong"));
        EXPECT_EQ(caption(ed, "cot1"), "Nhà, công trình xây dựng") << "captions stay until set again";
        EXPECT_EQ(bandWidths(ed), std::make_pair(1000, 2 * 140 + 20));
        ed.GoToRow(rowOf(ed, "ma_ct", "302010"));
        EXPECT_EQ(bandWidths(ed), std::make_pair(600, 4 * 140 + 20)) << "the bands do not grow on each move";
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
    });
    // The saved statement keeps its own formula with 04, although the amount was computed by the
    // shorter one of the template.
    EXPECT_EQ(admin_.scalar("SELECT congthuc FROM kveth.b0tc WHERE ma_ct = '301000'").value_or("(null)"),
              "+02;+03;+04;");
    EXPECT_EQ(admin_.scalar("SELECT so_cuoi FROM kveth.b0tc WHERE ma_ct = '301000'").value_or("(null)"),
              "14.00");
}

TEST_F(NotesEditorTest, B05FetchShowsTheRowsAndCopiesThemByLine) {
    sql("SELECT kveth.pinsertb05tc('DV1', $1::int, 0, 'TH01')");
    // Both lines start with the same amounts, but a fetch rule is given for 0100 alone, so the
    // fetch must change that line and leave 0200.
    sql("UPDATE kveth.b0tc SET tk4681 = 9, tk413 = 4 WHERE ma_ct IN ('0100', '0200')");
    sql("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_co1) VALUES ('DV1', $1, 0, 'TH01', '4111', "
        "500)");
    // The rule names account 411 and the balance stands on 4111, so the 500 reaches tk411 by way
    // of an account that begins with 411.
    sql("INSERT INTO kveth.dmquytac_lay VALUES ('B05TC', '0100', 'tk411', 'CDTK', 'CDTK', '411', 'du_co1', "
        "1)");
    openFromLauncher("B05TC", [&](TStatementEditor& ed) {
        EXPECT_EQ(ed.CurrentField(), "tk411") << "the start is the first shown amount";
        EXPECT_EQ(caption(ed, "tk4318"), "Quĩ khác");
        screenshot(ed, "b05.png");
        {
            // The block ends this recorder before the one answering Yes is made. Answered with No,
            // Fetch returns false.
            MsgBoxRecorder no(MsgResult::No);
            EXPECT_FALSE(ed.Fetch(ProfileOfCode("B05TC")->actions.back().fetch));
        }
        // The viewer comes up after the wait form; its window's close box still lets the copy go on.
        bool browsed = false;
        // The timer repeats because the first modal window may be the wait form, which must be
        // left alone. It fires inside the event loop of the click and closes the viewer, without
        // which the click would not return.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && modal->objectName() == "DbBrowserForm") {
                browsed = true;
                modal->close();
            }
        });
        poll.start(10);
        MsgBoxRecorder yes(MsgResult::Yes);
        ASSERT_NE(ed.cxButton1, nullptr);
        ed.cxButton1->click();
        poll.stop();
        EXPECT_TRUE(browsed);
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "0100"), "tk411"), "500");
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "0100"), "tk4681"), "") << "a fetched null empties the cell";
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "0200"), "tk4681"), "9")
            << "a line not fetched keeps its amounts";
    });
}

TEST_F(NotesEditorTest, B03bExportWritesANumberFormattedWorkbook) {
    sql("SELECT kveth.pinsertb03btc('DV1', $1::int, 0, 'TH01')");
    sql("UPDATE kveth.b0tc SET so_cuoi = 1234567 WHERE ma_ct = '0101'");
    // Declared outside the steps because the workbook is read after the editor has closed, and the
    // folder is removed together with this object.
    QTemporaryDir dir;
    openFromLauncher("B03BTC", [&](TStatementEditor& ed) {
        ASSERT_NE(ed.Note, nullptr);
        EXPECT_EQ(
            ed.Note->toPlainText().split('\n'),
            QStringList({"Chú ý:  các chỉ tiêu sau phải lấy từ số liệu từ đơn vị cấp dưới",
                         "Chỉ tiêu Lãi/lỗ chênh lệch tỷ giá:  bằng  (Số PS bên Nợ TK 413 đối ứng với bên Có "
                         "515) trừ đi (-) (Số PS bên Có TK 413 đối ứng với bên Nợ 515)",
                         "Chỉ tiêu Thu khác từ hoạt động chính: Lấy số phát sinh Nợ TK 111, 112, 113 đối "
                         "ứng với bên Có TK 431"}));
        // The format of the first and the last character of a piece of the note: b(old) i(talic)
        // u(nderlined).
        auto format = [&](const QString& piece) {
            // QTextCursor::charFormat gives the format of the character before the cursor, so
            // start + 1 reads the first character of the piece and the end position reads the
            // last.
            QTextCursor found = ed.Note->document()->find(piece);
            std::string out;
            for (int at : {found.selectionStart() + 1, found.selectionEnd()}) {
                QTextCursor c(ed.Note->document());
                c.setPosition(at);
                const QTextCharFormat f = c.charFormat();
                out += std::string(f.fontWeight() >= QFont::Bold ? "b" : "") + (f.fontItalic() ? "i" : "") +
                       (f.fontUnderline() ? "u" : "") + "/";
            }
            return out;
        };
        EXPECT_EQ(format("Chú ý:  các chỉ tiêu"), "b/b/");
        EXPECT_EQ(format("Chỉ tiêu Lãi/lỗ chênh lệch tỷ giá:"), "bi/bi/");
        EXPECT_EQ(format("Nợ TK 413"), "b/b/");
        EXPECT_EQ(format("Có 515"), "b/b/");
        EXPECT_EQ(format("trừ đi (-)"), "u/u/");
        EXPECT_EQ(format("đối ứng với bên Có 515"), "/b/");
        EXPECT_EQ(format("Chỉ tiêu Thu khác từ hoạt động chính:"), "bi/bi/");
        EXPECT_EQ(format("Nợ TK 111, 112, 113"), "b/b/");
        EXPECT_EQ(format("Có TK 431"), "b/b/");
        EXPECT_EQ(ed.Note->height(), 78);
        screenshot(ed, "b03b.png");
        ASSERT_NE(ed.cxButton2, nullptr);
        // The extension is recognised in either case and its spelling kept; a different one is not
        // replaced but gets .xlsx added after it.
        EXPECT_EQ(ed.ExportTo(dir.filePath("b03b.XLSX")), dir.filePath("b03b.XLSX"));
        EXPECT_EQ(ed.ExportTo(dir.filePath("b03b.csv")), dir.filePath("b03b.csv.xlsx"));
        MsgBoxRecorder messages;
        // The folder does not exist: the failure gives an empty path and one message, and leaves
        // no file.
        EXPECT_TRUE(ed.ExportTo(dir.filePath("missing/b03b.xlsx")).isEmpty());
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_FALSE(QFile::exists(dir.filePath("missing/b03b.xlsx")));
    });
    QProcess unzip;
    // A workbook is a zip archive; -p writes both parts to standard output, where they are
    // searched as one text. The test needs the unzip program on the machine.
    unzip.start("unzip", {"-p", dir.filePath("b03b.XLSX"), "xl/worksheets/sheet1.xml", "xl/styles.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    // The amount must be stored as a bare number, not as text with separators; the format in the
    // styles adds those and puts negative amounts in parentheses.
    EXPECT_TRUE(xml.contains("<v>1234567</v>")) << xml.left(2000).toStdString();
    EXPECT_TRUE(xml.contains("#,##0;(#,##0)"));
}

TEST_F(NotesEditorTest, TheNewLaunchersAreMenuCommands) {
    CommandRegistry commands;
    RegisterStatementCommands(commands);
    for (const char* method : {"NhapB03B", "dxBarButton48Click", "dxBarButton55Click", "NhapC08",
                               "dxBarButton49Click", "dxBarButton50Click"})
        EXPECT_TRUE(commands.Contains(method)) << method;
    // C08 shows only the lines after 430 and computes them at opening.
    sql("SELECT kveth.pinsertc08('DV1', $1::int, 'TH01')");
    sql("UPDATE kveth.b0tc SET so_cuoi = 2 WHERE ma_ct IN ('431', '433', '401')");
    openFromLauncher("C08", [&](TStatementEditor& ed) {
        EXPECT_EQ(ed.GrdBaseDmView()->model()->rowCount(), 4);
        EXPECT_EQ(cell(ed, rowOf(ed, "ma_ct", "434"), "so_cuoi"), "4");
    });
}

} // namespace
