/*
 * Gathers the header fields of a treasury report from the form, exports the report to an XML file
 * and then produces the companion files for the TKT program. The constructor builds the boxes and
 * sets the default hooks before FormCreate fills in the starting values. A click on accept runs
 * one pass in fixed order: header check, target folder, build, developer dumps, rule check
 * results, reason for warnings, save, companion files. The long steps run behind a TWait, and
 * their progress reaches the memo through Log, which moves each line to the form's thread. An
 * early return from the pass leaves the later steps undone.
 */
#include "tchepxmlthform.h"

#include "developerworkbook.h"
#include "installationsettings.h"
#include "msgbox.h"
#include "programdatafolder.h"
#include "tktcipher.h"
#include "tktlydochapnhanbcf.h"
#include "treasuryfilename.h"
#include "treasurylinecodes.h"
#include "tthdmdf.h"
#include "twait.h"
#include "uppercasevalidator.h"
#include "wzfiles.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <filesystem>

namespace {

// The result stays an empty string when GetSysvar leaves its output argument untouched, so a box
// filled from it then shows blank.
QString sysvar(const char* name) {
    QString value;
    THDMDF().GetSysvar(QString::fromLatin1(name), value);
    return value;
}

QLineEdit* dateBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setInputMask(QStringLiteral("99/99/9999"));
    box->setMaximumWidth(110);
    return box;
}

} // namespace

TChepXMLTHForm::TChepXMLTHForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("ChepXMLTHForm"));
    setWindowTitle(QStringLiteral("Kết xuất BCTC theo TT108/2018/TT-BTC gửi KBNN"));

    auto box = [](const char* name, bool upper) {
        auto* b = new QLineEdit;
        b->setObjectName(QString::fromLatin1(name));
        // The validator is a child of its box, so it is deleted together with it.
        if (upper)
            b->setValidator(new UpperCaseValidator(b));
        return b;
    };
    txtMA_DB = box("txtMA_DB", true);
    txtMA_DB->setMaxLength(5);
    txtMA_DB->setMaximumWidth(110);
    txtChuong = box("txtChuong", true);
    txtChuong->setMaximumWidth(110);
    txtMa_Ns = box("txtMa_Ns", true);
    txtMa_Ns->setMaximumWidth(160);
    txtNgay_Lap = dateBox("txtNgay_Lap");
    txtNGAY_KY = dateBox("txtNGAY_KY");
    txtTEN_NLB = box("txtTEN_NLB", false);
    txtTEN_NKS = box("txtTEN_NKS", false);
    txtTEN_TTDV = box("txtTEN_TTDV", false);
    txtFileName = box("txtFileName", false);
    txtFileName->setEnabled(false);
    mLog = new QPlainTextEdit;
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chkKiemTra = new QCheckBox(QStringLiteral("Kiểm tra rule TKT sau khi kết xuất"));
    chkKiemTra->setObjectName(QStringLiteral("chkKiemTra"));
    chkKiemTra->setChecked(true);
    // Hiding the box does not change its state: btChapNhanClick still reads it, and the check
    // stays on until code unticks it.
    chkKiemTra->setVisible(false);

    auto* grid = new QGridLayout(ClientArea());
    int row = 0;
    // The row counter moves on only after the second addWidget, so a caption and its field share a
    // row. Adding to the grid also gives the widgets their parent.
    auto add = [&](const char* caption, QWidget* field) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        grid->addWidget(field, row++, 1);
    };
    add("Mã địa bàn", txtMA_DB);
    add("Mã chương", txtChuong);
    add("Mã đơn vị ", txtMa_Ns);
    add("Ngày lập báo cáo", txtNgay_Lap);
    add("Ngày ký", txtNGAY_KY);
    add("Người lập biểu", txtTEN_NLB);
    add("Người kiểm soát", txtTEN_NKS);
    add("Thủ trưởng đơn vị", txtTEN_TTDV);
    add("Đường dẫn chứa file XML", txtFileName);
    grid->addWidget(mLog, row++, 0, 1, 2);
    grid->addWidget(chkKiemTra, row++, 0, 1, 2);
    // The nine captioned fields take rows 0 to 8, the memo row 9 and the check box row 10, which
    // leaves row at 11. Row 11 - 2 = 9 is the memo's, so the memo takes the spare height. A widget
    // added below the check box would need a different offset.
    grid->setRowStretch(row - 2, 1);
    grid->setColumnStretch(1, 1);
    resize(760, 560);

    Fetch = [](TWzKbmMemTable& fill, TWzKbmMemTable& select) {
        THDMDF().qMDS.GetMultiQueryData({&fill, &select});
    };
    AskReason = [this](int warnings, const std::string& lines) {
        return TLyDoChapNhanBCF::ask(warnings, lines, this);
    };
    DeveloperMarker = [] { return DeveloperMarkerPresent(); };
    Cipher = [] {
        const InstallationSettings settings;
        return TktCipher::fromSettings(&settings);
    };

    // Comes last because it writes into boxes that must already exist.
    FormCreate();
}

TChepXMLTHForm::~TChepXMLTHForm() = default;

// The signing date is left empty, so the header carries no signing date until the user types one.
void TChepXMLTHForm::FormCreate() {
    TTHDMDF& dm = THDMDF();
    txtNgay_Lap->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    txtMA_DB->setText(sysvar("MA_DBHC"));
    txtChuong->setText(sysvar("MCHUONG_BC"));
    txtMa_Ns->setText(dm.M_MA_DV2);
    // The name held by the data module wins; the system variable is read only when that name is
    // empty.
    txtTEN_NLB->setText(!dm.M_HO_TEN.isEmpty() ? dm.M_HO_TEN : sysvar("TEN_NLB"));
    txtTEN_NKS->setText(sysvar("TEN_KTT"));
    txtTEN_TTDV->setText(sysvar("TEN_TTDV"));
}

// Parsing is strict: an untouched mask, a half-typed date or an impossible day such as 31/02/2024
// gives nullopt. The year is held to 1..9999 before Date::make sees it.
std::optional<Date> TChepXMLTHForm::DateOf(const QLineEdit* box) {
    const QDate date = QDate::fromString(box->text(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return Date::make(date.year(), date.month(), date.day());
}

void TChepXMLTHForm::Log(const QString& line) {
    // Widgets may be touched only on their own thread. A worker's line is queued to the memo's
    // thread, and the worker blocks until it is appended, which keeps the lines in order. The
    // direct branch is required, since a blocking call to the same thread would deadlock.
    if (QThread::currentThread() == thread())
        mLog->appendPlainText(line);
    else
        QMetaObject::invokeMethod(
            mLog, [this, line] { mLog->appendPlainText(line); }, Qt::BlockingQueuedConnection);
}

void TChepXMLTHForm::btChapNhanClick() {
    TTHDMDF& dm = THDMDF();
    TreasuryHeader header;
    header.year = dm.M_Nam;
    header.area = txtMA_DB->text().trimmed().toStdString();
    header.chapter = txtChuong->text().trimmed().toStdString();
    header.unit = txtMa_Ns->text().trimmed().toStdString();
    header.unitName = dm.M_TEN2.toStdString();
    header.reportDate = DateOf(txtNgay_Lap);
    header.signDate = DateOf(txtNGAY_KY);
    header.preparer = txtTEN_NLB->text().trimmed().toStdString();
    header.controller = txtTEN_NKS->text().trimmed().toStdString();
    header.head = txtTEN_TTDV->text().trimmed().toStdString();

    // A refused header stops the run before a folder is made or a query is sent.
    if (auto refusal = TreasuryExport::Check(header)) {
        MsgBox(MsgDefault::Ok, QString::fromUtf8(refusal->message), MsgType::Error, MsgButtons::Ok);
        // The order must match the values of the refusal's box enumeration, which is used as the
        // index: value 0 puts the focus on txtMA_DB, value 3 on txtNgay_Lap.
        QLineEdit* boxes[] = {txtMA_DB, txtChuong, txtMa_Ns, txtNgay_Lap};
        boxes[static_cast<int>(refusal->box)]->setFocus();
        return;
    }

    // The program folder is read-only: the export goes under the data folder.
    const std::filesystem::path folder =
        TreasuryFileName::Folder(std::filesystem::path(ProgramDataFolder::Root().toStdString()), header.year);
    // Dereferencing reportDate relies on Check having refused a header without one.
    const std::filesystem::path file =
        folder /
        TreasuryFileName::Name(header.year, header.chapter, header.area, header.unit, *header.reportDate);
    if (!ForceFolder(QString::fromStdString(folder.string()))) {
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Không ghi được file %1: không tạo được thư mục")
                   .arg(QString::fromStdString(file.string())),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    txtFileName->setText(QString::fromStdString(file.string()));

    // Read once, so the dumps, the reason dialog and the error box all follow the same answer
    // during a run.
    const bool developer = DeveloperMarker();
    const bool check = chkKiemTra->isChecked();
    const TreasuryExport::Log log = [this](const std::string& line) { Log(QString::fromStdString(line)); };
    // Cleared first, so a run that fails or skips the check does not show the results of the run
    // before it.
    lXmlLoi = false;
    lSoLoi = 0;
    lSoCanhBao = 0;
    lCanhBaoText.clear();

    TreasuryExport work(TreasuryLineCodes::shipped());
    work.Rules = Rules;
    work.Sections = Sections;
    {
        TWait wait(QStringLiteral("Đang kết xuất số liệu..."));
        const std::string unitCode = dm.M_MA_DV2.toStdString();
        // Dumps need both the marker and the user's developer flag. The lambda captures locals by
        // reference, so they have to outlive the work Start1 runs.
        if (!wait.Start1([&] { work.Build(header, unitCode, Fetch, log, check, developer && dm.M_UserDev); }))
            return;
    }
    // Done before the results are judged, so a developer gets the dumps even when the data has
    // errors or no reason is given.
    WriteDumps(work);
    if (work.CheckRan()) {
        const TktRuleCheckResult& result = work.CheckResult();
        lXmlLoi = result.lXmlLoi;
        lSoLoi = result.lSoLoi;
        lSoCanhBao = result.lSoCanhBao;
        lCanhBaoText = result.lCanhBaoText;
    }

    // With no errors and 3 warnings the user is asked once for all 3. With errors present the
    // question is skipped, since a reason covers warnings only. Giving up returns before Save, so
    // this run writes no XML.
    if (check && !lXmlLoi && lSoCanhBao > 0 && !developer) {
        const std::optional<std::string> reason = AskReason(lSoCanhBao, lCanhBaoText);
        if (!reason)
            return;
        work.Builder().SetReason(*reason);
    }

    {
        TWait wait(QStringLiteral("Đang ghi file XML..."));
        if (!wait.Start1([&] { work.Builder().Save(file); }))
            return;
    }

    // The box only informs: the XML has been saved by now, and the TKT step still follows.
    if (lXmlLoi && !developer)
        MsgBox(MsgDefault::Ok, QStringLiteral("Vẫn còn %1 lỗi dữ liệu, sửa hết rồi kết xuất lại").arg(lSoLoi),
               MsgType::Error, MsgButtons::Ok, QStringLiteral("Số liệu bị sai"));

    {
        // Works from the path of the XML, so it has to come after Save.
        TWait wait(QStringLiteral("Đang tạo file cho TKT Offline..."));
        (void)wait.Start1([&] { TreasuryExport::WriteTktFiles(file, Cipher, log); });
    }
    Log(QStringLiteral("Đã thực hiện xong!"));
}

// A dump that can't be written is logged and the next one is still tried. The list is emptied at
// the end, so a second call would not write the same dumps again.
void TChepXMLTHForm::WriteDumps(TreasuryExport& work) {
    for (TreasuryExport::Dump& dump : work.DumpsToWrite()) {
        const QString name = QString::fromStdString(dump.file);
        try {
            WriteDeveloperWorkbook(*dump.lines, name, QStringLiteral("sheet1"));
        } catch (const std::exception& e) {
            Log(QStringLiteral("Không ghi được %1: %2").arg(name, QString::fromUtf8(e.what())));
        }
    }
    work.DumpsToWrite().clear();
}
