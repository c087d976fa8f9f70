/*
 * Lists failed data checks in a grid, exports that list and opens the statement editor for either
 * side of the current row. The model ds stands between qdList and the grid and is detached
 * whenever the list is closed, refetched or destroyed. Accepting runs FetchList and then
 * ShowColumns, which names the visible columns and attaches the list again. OpenSide reads hidden
 * fields of the same list to find the report and line to open.
 */
#include "tkiemtraslf.h"

#include "asciitext.h"
#include "documentconverter.h"
#include "exportfiledialog.h"
#include "gridworkbookexport.h"
#include "msgbox.h"
#include "statementopener.h"
#include "statements.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <array>
#include <string>

namespace {

// Pairs a report code with the statement that counts its imported rows.
struct CheckedReport {
    const char* code;
    StatementName imported;
};

const std::array<CheckedReport, 5> kReports = {{
    {"B01TC", Statements::DataCheckImportedB01tc},
    {"B02TC", Statements::DataCheckImportedB02tc},
    {"B03ATC", Statements::DataCheckImportedB03atc},
    {"B04TC", Statements::DataCheckImportedB04tc},
    {"B05TC", Statements::DataCheckImportedB05tc},
}};

// The match is exact and case-sensitive. The pointer refers to the constant table, so it stays
// valid; null means the report is not one of those listed.
const CheckedReport* findReport(const QString& code) {
    for (const CheckedReport& report : kReports)
        if (code == QLatin1String(report.code))
            return &report;
    return nullptr;
}

// Reads the table's current row, so there has to be one; OpenSide tests for it first.
QString text(const TWzKbmMemTable& table, const char* field) {
    return QString::fromStdString(table.FieldValue(field).toText());
}

} // namespace

TKiemTraSLF::TKiemTraSLF(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("KiemTraSLF"));
    setWindowTitle(QStringLiteral("Kiểm tra số liệu"));
    // The inherited accept button starts the check here and does not close the form, as
    // btChapNhanClick never calls accept.
    btChapNhan->setText(QStringLiteral("&Kiểm tra"));

    ds = new TWzMemTableModel(this);
    ds->SetReadOnly(true);
    ds->SetAmountFormat({0, true, false});
    GrdBaseDm = new TWzGrid;
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDm->View()->SetReadOnly(true);
    GrdBaseDm->View()->SetEmptyText(QStringLiteral("<Không có dữ liệu>"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    GrdBaseDm->View()->horizontalHeader()->setFont(bold);
    GrdBaseDm->SetDataSource(ds);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in the dialog from pressing one of these buttons by default.
        b->setAutoDefault(false);
        return b;
    };
    cxButton1 = button("cxButton1", "Kết xuất ra Excel");
    cxButton3 = button("cxButton3", "Mở màn hình nhập vế trái");
    cxButton2 = button("cxButton2", "Mở màn hình nhập vế phải");
    connect(cxButton1, &QPushButton::clicked, this, [this] { ExportList(); });
    // The button numbers run against the sides: 3 opens the left side, 2 the right.
    connect(cxButton3, &QPushButton::clicked, this, [this] { OpenSide(true); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { OpenSide(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton3);
    buttons->addWidget(cxButton2);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addLayout(buttons);
    layout->addWidget(GrdBaseDm, 1);
    resize(900, 560);

    qdList.SetStatement(Statements::DataCheckList);
    FetchList = [](TWzClientQuery& list) {
        TTHDMDF& dm = THDMDF();
        dm.setCnnPool({&list});
        list.ParamByName("pma_dv2").setValue(dm.M_MA_DV2.toStdString());
        list.ParamByName("pnam").setValue(dm.M_Nam);
        // A null unit leaves the list open to all units under the working one.
        list.ParamByName("pma_dv").setValue(Value());
        TWait wait(QStringLiteral("Đang thực hiện ....."));
        return wait.Start1([&] { list.Fetch(); });
    };
    CountImported = [](const QString& reportCode, const QString& unit) {
        TWzClientQuery count(&THDMDF().CnnPool);
        // The result of findReport is not tested here, so the caller must pass a listed code, as
        // OpenSide does. stoll throws if the count is not a number, and OpenSide shows that as an
        // error.
        count.SetStatement(findReport(reportCode)->imported);
        count.ParamByName("pma_dv").setValue(unit.toStdString());
        count.Fetch();
        return std::stoll(count.FieldValue("sl").toText());
    };
    AskFileName = [this] {
        return AskExportFile(
            this, QStringLiteral("Luu file Excel"), windowTitle(), QStringLiteral(".xlsx"),
            {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("Excel 97-2003 Workbook (*.xls)")});
    };
}

TKiemTraSLF::~TKiemTraSLF() {
    // qdList is a member and is destroyed before the child objects, ds among them, so the model
    // must drop its pointer first.
    ds->SetDataSet(nullptr);
}

// Detaching comes before Close so that the grid does not look at a list being closed or filled.
// When the fetch fails the model stays detached and the grid remains empty.
void TKiemTraSLF::btChapNhanClick() {
    ds->SetDataSet(nullptr);
    qdList.Close();
    // The list is fetched on the wait's worker; the grid sees it again only once it is complete.
    if (FetchList(qdList))
        ShowColumns();
}

// The list must be open, since its field definitions exist only then. Detaching and attaching
// again makes the grid take up the changed captions and widths.
void TKiemTraSLF::ShowColumns() {
    ds->SetDataSet(nullptr);
    struct Shown {
        const char* field;
        const char* caption;
        int width;
    };
    static const Shown shown[] = {{"ma_dv", "Mã đơn vị", 12},
                                  {"mo_ta", "Mô tả lỗi", 60},
                                  {"ve_trai", "Vế trái", 18},
                                  {"ve_phai", "Vế phải", 18}};
    for (std::size_t f = 0; f < qdList.FieldDefs().size(); ++f) {
        const FieldDef& def = qdList.FieldDefs()[f];
        const Shown* column = nullptr;
        // Field names are compared in lower case: MA_DV matches "ma_dv" and gets its caption and
        // width 12. A field without a match, such as ma_bc_trai, keeps its own label and width but
        // is hidden; its value can still be read.
        for (const Shown& s : shown)
            if (lowerAscii(def.name) == s.field)
                column = &s;
        qdList.SetFieldDisplay(static_cast<int>(f), column ? column->caption : def.displayLabel,
                               column ? column->width : def.displayWidth, column != nullptr);
    }
    ds->SetDataSet(&qdList);
}

void TKiemTraSLF::OpenSide(bool left) {
    // Without an attached list or a current row this is -1, the three strings stay empty, and the
    // user gets the same message as for a side that names no report.
    const int row = ds->DataSet() ? ds->CurrentRow() : -1;
    QString unit, report, line;
    if (row >= 0) {
        unit = text(qdList, "ma_dv").trimmed();
        report = text(qdList, left ? "ma_bc_trai" : "ma_bc_phai");
        line = text(qdList, left ? "ma_ct_trai" : "ma_ct_phai");
    }
    if (report.isEmpty() || line.isEmpty()) {
        MsgBox(MsgDefault::Ok,
               left ? QStringLiteral("Vế trái không có màn hình nhập tương ứng")
                    : QStringLiteral("Vế phải không có màn hình nhập tương ứng"),
               MsgType::Warning, MsgButtons::Ok);
        return;
    }
    // Protects CountImported, whose default looks the code up again and uses the result directly.
    if (!findReport(report))
        return;
    try {
        // Statements that arrived by import are to be sent again by the unit, so even one imported
        // row keeps the editor closed.
        if (CountImported(report, unit) > 0) {
            MsgBox(MsgDefault::Ok,
                   QStringLiteral("Đơn vị này nhận dữ liệu từ KVE, yêu cầu đơn vị gửi lại báo cáo"),
                   MsgType::Warning, MsgButtons::Ok);
            return;
        }
        // A false result means the program has no editor for this report; a failure inside the
        // call arrives as an exception instead.
        if (!OpenStatementEditorAt(this, report, unit, 0, line))
            MsgBox(MsgDefault::Ok,
                   QStringLiteral("Chưa có màn hình nhập báo cáo %1 trong chương trình").arg(report),
                   MsgType::Warning, MsgButtons::Ok);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
    }
}

void TKiemTraSLF::ExportList() {
    const QString fileName = AskFileName();
    if (fileName.isEmpty())
        return;
    try {
        // The suffix is compared without case, so List.XLSX is written directly. Any other suffix
        // takes the conversion path and is written as xls.
        if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
            GridWorkbookExport::Export(*GrdBaseDm->View()->model(), fileName,
                                       GrdBaseDm->View()->horizontalHeader());
        } else {
            // The exporter's workbook is only an intermediate here. The directory and its contents
            // are removed when work goes out of scope, so convert has to be finished within this
            // block.
            QTemporaryDir work;
            const QString workbook = work.filePath(QStringLiteral("kiemtra.xlsx"));
            GridWorkbookExport::Export(*GrdBaseDm->View()->model(), workbook,
                                       GrdBaseDm->View()->horizontalHeader());
            convert(workbook, fileName, QStringLiteral("xls"));
        }
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
        return;
    }
    // Reached only when no step threw; a cancelled file dialog has already returned without a
    // message.
    MsgBox(MsgDefault::Ok, QStringLiteral("Xuat du lieu thanh cong!"), MsgType::Information, MsgButtons::Ok);
}
