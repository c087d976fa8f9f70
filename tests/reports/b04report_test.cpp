// The notes documents end to end: the forms fetch through the application server from a small fixture, fill
// the shipped templates and leave B04TC.DOCX, B04TCTH.DOCX and C08.DOCX in the output folder.
#include "documentconverter.h"
#include "docxtesting.h"
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "outputfolder.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "qtapp.h"
#include "reportformtesting.h"
#include "reportlauncher.h"
#include "templatelocator.h"
#include "templateoutput.h"
#include "testappserver.h"
#include "testcluster.h"
#include "twzmultiqueryclient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Units DV1 and DV2 of block K1 and DV3 of block K2 under T1 in 2025, each with its whole-year B04 and C08.
class NotesDocumentTest : public ::testing::Test {
protected:
    // Seeds the database in an order the later steps need: catalogue rows first, then the server
    // functions that lay out each unit's B04TC and C08 lines, then the amounts on those lines, and
    // last the server and the logon as QT.
    void SetUp() override {
        ensureQtApp();
        // Put at the front because TearDown takes off the first entry. A test that swaps the whole
        // list must put it back before it ends, or TearDown removes the wrong root.
        TemplateLocator::Roots().prepend(sourceRoot());
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'Sở Giáo dục')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('T1', 'QT', 1, $1)",
                   {PasswordHasher::hash("x")});
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) VALUES "
                   "('T1', 2025, 'DV1', 'Trường A', 'K1'), ('T1', 2025, 'DV2', 'Trường B', 'K1'), "
                   "('T1', 2025, 'DV3', 'Trường C', 'K2')");
        // A sub-line of 301010: never printed.
        admin.exec(
            "INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, ma_ct0) VALUES "
            "('B04TC', '301015', '-', 'Dòng phụ không in', '05', 'C', '301010')");
        // These calls create the rows that `set` updates below. In the other order the updates
        // would match no row, change nothing and raise no error.
        for (const char* unit : {"DV1", "DV2", "DV3"}) {
            admin.exec(std::string("SELECT kveth.pinsertb04tc('T1', 2025, 0, '") + unit + "')");
            admin.exec(std::string("SELECT kveth.pinsertc08('T1', 2025, '") + unit + "')");
        }
        // Writes one amount into a line that already exists. The column name is spliced into the
        // text because an SQL parameter cannot stand for an identifier, so the arguments must be
        // plain literals as below. The amounts are picked for their sums: on 301010, block K1
        // gives 1000000 + 234567 = 1234567, and DV3 adds 1000 to make 1235567. On 301020 the two
        // units give -500000 - 734567 = -1234567, the same figure with a minus sign.
        const auto set = [&](const char* report, const char* unit, const char* line, const char* column,
                             const char* amount) {
            admin.exec(std::string("UPDATE kveth.b0tc SET ") + column + " = " + amount +
                       " WHERE ma_dv2 = 'T1' AND " + "ma_bc = '" + report + "' AND ma_dv = '" + unit +
                       "' AND ma_ct = '" + line + "'");
        };
        set("B04TC", "DV1", "301010", "so_cuoi", "1000000");
        set("B04TC", "DV2", "301010", "so_cuoi", "234567");
        set("B04TC", "DV3", "301010", "so_cuoi", "1000");
        set("B04TC", "DV1", "301020", "so_cuoi", "-500000");
        set("B04TC", "DV2", "301020", "so_cuoi", "-734567");
        set("B04TC", "DV1", "301015", "so_cuoi", "999");
        set("B04TC", "DV1", "3081010", "cot1", "42");
        set("C08", "DV1", "401", "so_cuoi", "1234567");
        set("C08", "DV2", "403", "so_dau", "-8");
        set("C08", "DV1", "431", "so_cuoi", "5");
        // Two customers of the receivables detail line of DV1.
        admin.exec(
            "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_kh, ten_kh, cot1) VALUES "
            "('T1', 2025, 0, 'DV1', 'B04TC', '303010', 'KH2', NULL, 50), "
            "('T1', 2025, 0, 'DV1', 'B04TC', '303010', 'KH1', 'Công ty A & B', 100)");
        // Started after the user row is in place, since the logon on the next line needs QT with
        // the hash of the same password.
        server = std::make_unique<TestAppServer>(db);
        connection = server->logOn("T1", "QT", "x");
        // The old hook is kept before it is replaced. The new one captures this fixture, so it
        // must be gone again by the time the fixture is destroyed.
        previousShower = TemplateOutput::ShowHook();
        TemplateOutput::ShowHook() = [this](const QString& file, const QString& caption) {
            shown.push_back({file, caption});
        };
    }
    // Undoes the two process-wide changes of SetUp, so that the next test starts from the same
    // roots and no hook points into a dead fixture.
    void TearDown() override {
        TemplateLocator::Roots().removeFirst();
        TemplateOutput::ShowHook() = previousShower;
    }

    // The values that the templates print around the figures. The ampersand in ten2 is there
    // because it is a reserved character in the XML of a DOCX and must still come out as a plain
    // "&".
    ReportSession session() const {
        ReportSession s;
        s.unit2 = "T1";
        s.year = 2025;
        s.userFullName = "Nguyễn Văn Lập";
        s.administrator = true;
        s.ten1 = "Sở Tài chính";
        s.ten2 = "Trường Nguyễn Trãi & Lê Lợi";
        // Answers for two names and gives an empty string for any other. The first answer is
        // expected in the signature of the chief accountant, the second after "Mã ĐVQHNS" in the
        // page header.
        s.sysvar = [](const QString& name) {
            return name == "TEN_KTT"    ? QString("Trần Thị Toán")
                   : name == "MSDVSDNS" ? QString("1234567")
                                        : QString();
        };
        return s;
    }

    // The form of a catalogue id, set up as the dispatch does, fetching through the test server.
    std::unique_ptr<ReportForm> form(int rid, const char* mauBc) {
        CatalogueRow values;
        values.rname = "Thuyết minh";
        values.mauBc = mauBc;
        // The session is made anew for each form, so a change made through one form's session does
        // not reach the next.
        auto f = openReportForm(rid, session(), {}, values);
        // Replaces the fetch of the form, so that pressing its button fills the tables over the
        // fixture's connection. The closure holds `this`, so the form must not outlive the
        // fixture; the tests keep it in a local variable.
        f->Fetch = [this](const std::vector<TWzKbmMemTable*>& tables) {
            TWzMultiQueryClient client;
            client.Client = connection.get();
            client.GetMultiQueryData(tables);
            return true;
        };
        return f;
    }

    // Matches a whole line, not a part of one, and gives -1 when there is none. Callers use the
    // number as an offset for mid(), so they check it first.
    static int indexOf(const QStringList& lines, const QString& line) {
        return static_cast<int>(lines.indexOf(line));
    }

    // The smoke test of the DOCX output: the real document converted and read back.
    static void expectPdfHolds(const QString& docx, const QStringList& texts) {
        // The folder and the PDF in it are deleted when the function returns, so the text has to
        // be read before that.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("out.pdf");
        convert(docx, pdf, "pdf");
        // Runs of spaces and line breaks become one space, which is why the expected texts put a
        // single space between the cells of a row, as in "Tiền mặt 1.235.567".
        const QString text = pdfText(pdf).simplified();
        for (const QString& t : texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }

    // Members are destroyed in reverse order: the connection goes first, then the server, then the
    // database that the server works on. Keep this order of declaration.
    TestDatabase db;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<AppServerConnection> connection;
    // The file and caption of each document shown, in the order of the presses. The list is not
    // cleared between presses, so its size also tells whether a press produced a document.
    std::vector<std::pair<QString, QString>> shown;
    TemplateOutput::DocumentShower previousShower;
};

// Presses the same form four times: for block K1, for all units, with the output file locked and
// without a template. The last two must add a message each and no document.
TEST_F(NotesDocumentTest, UnitNotesPrintTheChosenUnitsSectionBySection) {
    MsgBoxRecorder boxes;
    auto b04 = form(150088, "B04TC");
    b04->txtMA_KHOI->setText("K1");
    b04->cmdChap_Nhan->click();
    // The streamed text is evaluated only when the assertion fails, and then there is at least one
    // request, so requests[0] exists.
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, OutputFolder::Path() + "B04TC.DOCX");
    EXPECT_EQ(shown[0].second, "Mẫu số B04/BCTC");
    EXPECT_EQ(b04->Statement("ToTalScan")->RecordCount(), 79);

    const QStringList lines = docxLines(shown[0].first);
    EXPECT_TRUE(lines.contains(
        "Sở Tài chính Đơn vị báo cáo: Trường Nguyễn Trãi & Lê Lợi Mã chương:    Mã ĐVQHNS: 1234567"
        " | Mẫu số B04/BCTC "
        "(Ban hành kèm theo Thông tư số 107/2017/TT-BTC ngày 10/10/2017 của Bộ Tài chính)"))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("Năm 2025"));
    // Sections in code order; a section without lines is gone with its heading.
    const int cash = indexOf(lines, "1. Tiền");
    const int receivables = indexOf(lines, "3. Phải thu khách hàng");
    const int stock = indexOf(lines, "8. Hàng tồn kho");
    // The chain also catches a missing heading. Its index would be -1, which cannot be greater
    // than a cash index of 0 or more.
    EXPECT_TRUE(cash >= 0 && cash < receivables && receivables < stock) << lines.join("\n").toStdString();
    EXPECT_EQ(indexOf(lines, "5. Phải thu nội bộ"), -1);
    EXPECT_EQ(indexOf(lines, "19.1. Nguồn vốn kinh doanh"), -1);
    // Block K1: DV1 and DV2 only; negatives in parentheses, zero empty; no sub-line.
    EXPECT_EQ(lines.mid(cash + 1, 5),
              (QStringList{"Chỉ tiêu | Số cuối năm | Số đầu năm", "Tiền |  | ", "Tiền mặt | 1.234.567 | ",
                           "Tiền gửi ngân hàng, kho bạc | (1.234.567) | ", "Tiền đang chuyển |  | "}));
    // DV1 holds 999 on this line, so it is missing because its ma_ct0 makes it a sub-line of
    // 301010 and not because it has no amount.
    EXPECT_FALSE(lines.join("\n").contains("Dòng phụ không in"));
    // The customers of a line follow it, named by their name, else their code.
    const int customers = indexOf(lines, "Phải thu khách hàng (chi tiết) |  |  |  | ");
    // Needed before the mid() below: with -1 the slice would start at the top of the document and
    // the failure would be hard to read.
    ASSERT_GE(customers, 0) << lines.join("\n").toStdString();
    // KH2 was inserted before KH1 but is printed after it, so the order does not come from the
    // order of insertion. KH2 has no name and shows its code.
    EXPECT_EQ(lines.mid(customers + 1, 2),
              (QStringList{"Công ty A & B | 100 |  |  | ", "KH2 | 50 |  |  | "}));
    EXPECT_TRUE(
        lines.contains("NGƯỜI LẬP BIỂU (Ký, họ tên)    Nguyễn Văn Lập | KẾ TOÁN TRƯỞNG (Ký, họ tên)    "
                       "Trần Thị Toán | THỦ TRƯỞNG ĐƠN VỊ (Ký, họ tên, đóng dấu)    "));

    // Every unit of the catalogue when both boxes are empty.
    b04->txtMA_KHOI->clear();
    // With the block cleared DV3 counts too, so cash rises from 1.234.567 to 1.235.567.
    b04->cmdChap_Nhan->click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(docxLines(shown[1].first).contains("Tiền mặt | 1.235.567 | "));
    expectPdfHolds(shown[1].first,
                   {"THUYẾT MINH BÁO CÁO TÀI CHÍNH", "Tiền mặt 1.235.567", "Công ty A & B 100"});

    // The document open elsewhere: nothing is written.
    QFile lock(OutputFolder::Path() + ".~lock.B04TC.DOCX#");
    // An empty file is enough, because only the name counts: LibreOffice marks an open document
    // with a file of this pattern beside it.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    b04->cmdChap_Nhan->click();
    // Taken away right after the press, so that the last press below meets the missing template
    // and not the lock.
    lock.remove();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "File: " + OutputFolder::Path() +
                                          "B04TC.DOCX đang được sử dụng\r"
                                          "Đóng File này sau đó thực hiện lại");
    EXPECT_EQ(shown.size(), 2u);

    // No template: the message names it.
    const QStringList roots = TemplateLocator::Roots();
    QTemporaryDir empty;
    TemplateLocator::Roots() = {empty.path() + "/"};
    b04->cmdChap_Nhan->click();
    // Put back before the assertions. An ASSERT that fails leaves the test at once, and TearDown
    // would then work on the replaced list.
    TemplateLocator::Roots() = roots;
    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(boxes.requests[1].text, "Thiếu file : " + empty.path() + "/XLS/b04tc.docx");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(NotesDocumentTest, ConsolidatedAndIntermediateNotesUseTheConsolidatedTemplate) {
    MsgBoxRecorder boxes;
    auto consolidated = form(50088, "B04TCTH");
    // The form is never shown, so isVisible() would be false for every box. isVisibleTo() asks
    // whether the box would appear if the form did.
    EXPECT_FALSE(consolidated->txtMA_DV->isVisibleTo(consolidated.get()));
    consolidated->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, OutputFolder::Path() + "B04TCTH.DOCX");
    EXPECT_EQ(shown[0].second, "Mẫu số B04/BCTC-HN");
    const QStringList lines = docxLines(shown[0].first);
    const int cash = indexOf(lines, "1. Tiền");
    ASSERT_GE(cash, 0) << lines.join("\n").toStdString();
    // Two lines are skipped, the section heading and the row of column headings. The amount adds
    // up all three units: 1000000 + 234567 + 1000.
    EXPECT_EQ(lines.mid(cash + 2, 2), (QStringList{"Tiền |  | ", "- Tiền mặt | 1.235.567 | "}));
    // The per-customer line is kept out of the consolidated notes.
    EXPECT_FALSE(lines.join("\n").contains("Phải thu khách hàng (chi tiết)"));

    // Intermediate units' own consolidated notes: only what they sent as B04TCTH.
    PgConnection admin(db.superuserConninfo());
    // Creates the B04TCTH rows of DV2, and the update after it puts 77 on its cash line. The B04TC
    // amounts stay as they are, so a form that read those would print 1.235.567 instead of 77.
    admin.exec("SELECT kveth.pinsertb04tcdv('T1', 2025, 0, 'DV2')");
    admin.exec(
        "UPDATE kveth.b0tc SET so_cuoi = 77 WHERE ma_bc = 'B04TCTH' AND ma_dv = 'DV2' AND ma_ct = '301010'");
    auto intermediate = form(40088, "B04TCTH");
    intermediate->cmdChap_Nhan->click();
    ASSERT_EQ(shown.size(), 2u);
    const QStringList sent = docxLines(shown[1].first);
    EXPECT_TRUE(sent.contains("- Tiền mặt | 77 | ")) << sent.join("\n").toStdString();
}

TEST_F(NotesDocumentTest, C08PrintsItsThreeBandsWithTheHeader) {
    MsgBoxRecorder boxes;
    auto c08 = form(50094, "C08");
    EXPECT_FALSE(c08->txtTitle1->isVisibleTo(c08.get()));
    c08->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, OutputFolder::Path() + "C08.DOCX");
    EXPECT_EQ(shown[0].second, "Mẫu số C08");
    const QStringList lines = docxLines(shown[0].first);
    const QStringList expected = {"I. TÀI SẢN",
                                  "STT | Chỉ tiêu | Mã số | Số đầu năm | Số cuối năm",
                                  "I | Tài sản | 400 |  | ",
                                  "1 | Tài sản cố định hữu hình | 401 |  | 1.234.567",
                                  "2 | Tài sản cố định vô hình | 402 |  | ",
                                  "3 | Tài sản khác | 403 | (8) | ",
                                  "II. PHÂN BỔ GIÁ TRỊ TÀI SẢN",
                                  "STT | Chỉ tiêu | Mã số | Số đầu năm | Số cuối năm",
                                  "II | Phân bổ giá trị | 410 |  | ",
                                  "III. TÀI SẢN CỐ ĐỊNH THEO NGUỒN HÌNH THÀNH"};
    const int first = indexOf(lines, "I. TÀI SẢN");
    ASSERT_GE(first, 0) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.mid(first, expected.size()), expected) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("Năm 2025 - Ngày kết thúc kỳ kế toán: 31/12/2025"));

    // A template the installation has only as RTF is converted once and kept until the RTF changes.
    QTemporaryDir root;
    // Templates are looked up in the XLS folder below a root, so the folder has to exist before
    // the RTF can be written.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/XLS"));
    QFile rtf(root.path() + "/XLS/C08.RTF");
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    // The escaped braces are literal text in RTF. Converted, they read as the placeholder
    // {{mThamSo.NAM}}, which the form then fills with 2025.
    rtf.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 Mau C08 nam "
              "\\{\\{mThamSo.NAM\\}\\}\\par}");
    // Closing flushes the text to disk; the press below reads the file by its name.
    rtf.close();
    const QStringList roots = TemplateLocator::Roots();
    TemplateLocator::Roots() = {root.path() + "/"};
    c08->cmdChap_Nhan->click();
    const QString cached = OutputFolder::Path() + ".template-c08.docx";
    // Taken between the two presses. If the second press converted the RTF again, the file would
    // get a new time and the last check would fail.
    const QDateTime converted = QFileInfo(cached).lastModified();
    c08->cmdChap_Nhan->click();
    TemplateLocator::Roots() = roots;
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    // One document from the shipped template and two from the RTF.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(docxLines(shown[2].first), QStringList{"Mau C08 nam 2025"});
    EXPECT_EQ(QFileInfo(cached).lastModified(), converted);
}

TEST_F(NotesDocumentTest, EveryIdFillsItsGoldenDocument) {
    PgConnection admin(db.superuserConninfo());
    // Gives form 40088 something to print, since it reads only what units sent as B04TCTH.
    admin.exec("SELECT kveth.pinsertb04tcdv('T1', 2025, 0, 'DV2')");
    admin.exec(
        "UPDATE kveth.b0tc SET so_cuoi = 77 WHERE ma_bc = 'B04TCTH' AND ma_dv = 'DV2' AND ma_ct = '301010'");
    const struct {
        int rid;
        const char* mauBc;
    } cases[] = {{150088, "B04TC"}, {40088, "B04TCTH"}, {50088, "B04TCTH"}, {50094, "C08"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rid);
        // A new recorder for each form, so a message counts against the form that raised it.
        MsgBoxRecorder boxes;
        auto f = form(c.rid, c.mauBc);
        f->cmdChap_Nhan->click();
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
        ASSERT_FALSE(shown.empty());
        // `shown` grows over the loop, so the document of this form is the last entry. The golden
        // text is stored under the catalogue id.
        expectGolden(QString::number(c.rid),
                     docxLines(shown.back().first).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

} // namespace
