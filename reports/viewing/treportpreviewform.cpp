/*
 * Previews a finished report and lets the user print it or save it as PDF or Excel. Two forms of
 * the same report are held: the PDF file, which feeds the page view and the PDF export, and the
 * rendered document, from which printing and both Excel exports are made. The export buttons go
 * through exportAs, which settles the target name and reports the outcome, while the Export
 * methods only write and signal failure by throwing. The PDF file belongs to the window and is
 * deleted with it.
 */
#include "treportpreviewform.h"

#include "dailylog.h"
#include "documentconverter.h"
#include "exportfiledialog.h"
#include "msgbox.h"
#include "outputfolder.h"
#include "wzfiles.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

// An empty result means the target is free, so the caller can test and show the message in one
// step.
QString TargetInUseMessage(const QString& target) {
    if (!IsFileInUse(target))
        return {};
    return QStringLiteral("File: ") + QDir::toNativeSeparators(target.trimmed()) +
           QStringLiteral(" đang được sử dụng") + QLatin1Char('\r') +
           QStringLiteral("Đóng File này sau đó thực hiện lại");
}

TReportPreviewForm::TReportPreviewForm(const RenderedDocument& document, const QString& pdfFile,
                                       QWidget* parent)
    : TModalForm(parent), document_(document), pdfFile_(pdfFile) {
    setObjectName(QStringLiteral("TReportPreviewForm"));
    setWindowTitle(QStringLiteral("Xem trước khi in"));
    resize(1000, 760);
    pdf_ = new QPdfDocument(this);
    pdf_->load(pdfFile);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("rpPreview"));
    view_->setDocument(pdf_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    // The zoom factor set next takes effect only in Custom mode; the fit modes work out their own
    // scale.
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(1.2);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnIn = button("btnIn", QStringLiteral("&In"));
    btnPdf = button("btnPdf", QStringLiteral("Xuất &PDF"));
    btnXlsx = button("btnXlsx", QStringLiteral("Xuất &Excel"));
    btnXls = button("btnXls", QStringLiteral("Xuất XLS"));
    btnQuayRa = button("btnQuayRa", QStringLiteral("&Quay ra"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnIn, btnPdf, btnXlsx, btnXls})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(btnQuayRa);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(bar);

    connect(btnIn, &QPushButton::clicked, this, [this] { print(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        exportAs(QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"), &TReportPreviewForm::ExportPdf);
    });
    connect(btnXlsx, &QPushButton::clicked, this, [this] {
        exportAs(QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"), &TReportPreviewForm::ExportXlsx);
    });
    connect(btnXls, &QPushButton::clicked, this, [this] {
        exportAs(QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral(".xls"),
                 &TReportPreviewForm::ExportXls);
    });
    connect(btnQuayRa, &QPushButton::clicked, this, &QDialog::reject);
}

TReportPreviewForm::~TReportPreviewForm() {
    // The document is closed first because Windows does not delete a file that is still open.
    pdf_->close();
    QFile::remove(pdfFile_);
}

void TReportPreviewForm::ExportPdf(const QString& target) {
    const QString partial = OutputFolder::PartialName(target);
    // QFile::copy refuses to overwrite, so a partial file left from an earlier attempt would make
    // the copy fail.
    QFile::remove(partial);
    if (!QFile::copy(pdfFile_, partial))
        throw std::runtime_error(
            QStringLiteral("Không ghi được file %1").arg(QDir::toNativeSeparators(target)).toStdString());
    // The old target is removed only once the full copy exists; if the copy fails, the exception
    // leaves the user's earlier file as it was.
    QFile::remove(target);
    OutputFolder::Commit(partial, target);
}

void TReportPreviewForm::ExportXlsx(const QString& target) {
    ReportRenderer::WriteXlsx(document_, target);
}

void TReportPreviewForm::ExportXls(const QString& target) {
    // XLS is reached in two steps: the report is written as a temporary XLSX workbook, which is
    // then converted to the target.
    const QString workbook = OutputFolder::NewFile(QStringLiteral("T"), QStringLiteral(".xlsx"));
    ReportRenderer::WriteXlsx(document_, workbook);
    // Deletes the temporary workbook when the method ends, also when convert throws.
    struct Remove {
        QString file;
        ~Remove() { QFile::remove(file); }
    } remove{workbook};
    convert(workbook, target, QStringLiteral("xls"));
}

void TReportPreviewForm::exportAs(const QString& filter, const QString& suffix,
                                  void (TReportPreviewForm::*write)(const QString&)) {
    QString target = AskExportFile(this, QStringLiteral("Kết xuất báo cáo"), windowTitle(), suffix, {filter});
    if (target.isEmpty())
        return;
    // "bao cao" becomes "bao cao.xlsx" and "A.XLSX" stays as it is, but "a.xls" becomes
    // "a.xls.xlsx" in the XLSX export. The in-use check comes after this so that it tests the name
    // really written.
    if (!target.endsWith(suffix, Qt::CaseInsensitive))
        target += suffix;
    if (const QString inUse = TargetInUseMessage(target); !inUse.isEmpty()) {
        MsgBox(MsgDefault::Ok, inUse, MsgType::Information, MsgButtons::Ok);
        return;
    }
    // The write and its success message share the try block, so the message appears only if
    // nothing was thrown. A failure is logged and shown, and the preview stays open for another
    // attempt.
    try {
        (this->*write)(target);
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Information, MsgButtons::Ok);
    } catch (const std::exception& e) {
        DailyLog::instance().write(e.what());
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
    }
}

void TReportPreviewForm::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Prints from the rendered document rather than from images of the PDF pages; an error is
        // shown to the user and the window stays open.
        ReportRenderer::Print(document_, printer);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
    }
}
