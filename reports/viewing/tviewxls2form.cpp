/*
 * Shows a file as printed pages and offers printing, PDF export, editing in LibreOffice and
 * reloading. Loading, exporting and editing ask SourceFile() when they run, so a derived viewer
 * with another source reuses the buttons as they are.
 */
#include "tviewxls2form.h"

#include "documentconverter.h"
#include "msgbox.h"
#include "outputfolder.h"
#include "twait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

TViewXls2Form::TViewXls2Form(QWidget* parent) : TDocumentViewForm(parent) {
    setObjectName(QStringLiteral("TViewXls2Form"));
    btnIn = addButton("btnIn", QStringLiteral("In"));
    btnPdf = addButton("btnPdf", QStringLiteral("Xuất PDF"));
    btnSua = addButton("btnSua", QStringLiteral("Sửa"));
    btnTaiLai = addButton("btnTaiLai", QStringLiteral("Tải lại"));
    cxButton6 = addCloseButton("cxButton6", QStringLiteral("Quay ra"));
    connect(btnIn, &QPushButton::clicked, this, [this] { PrintPages(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        if (ExportPdf())
            MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Information, MsgButtons::Ok);
    });
    connect(btnSua, &QPushButton::clicked, this, [this] {
        const QString program = FindLibreOffice();
        if (program.isEmpty()) {
            MsgBox(MsgDefault::Ok, kNoLibreOfficeText, MsgType::Error, MsgButtons::Ok);
            return;
        }
        // Detached: the viewer does not wait for the editor, so edits appear only after btnTaiLai
        // loads the file again.
        QProcess::startDetached(program, {SourceFile()});
    });
    connect(btnTaiLai, &QPushButton::clicked, this, [this] { LoadFile(SourceFile()); });
}

QString TViewXls2Form::PdfNameFor(const QString& file) {
    const QFileInfo info(file);
    // completeBaseName drops just the last extension: C:/T/A.B.XLS gives C:/T/A.B.pdf.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
}

void TViewXls2Form::LoadDocument() {
    LoadFile(SourceFile());
}

bool TViewXls2Form::ExportPdf() {
    if (filePdf.isEmpty())
        filePdf = PdfNameFor(SourceFile());
    const QString target = filePdf;
    const QString shown = ShownPdf();
    const QString source = SourceFile();
    TWait wait(QStringLiteral("Đang kết xuất ra PDF..."));
    return wait.Start1([&] {
        // Without a shown PDF the source is converted. Otherwise the shown PDF is copied, so the
        // export matches the pages on screen even if the source was edited since it was loaded.
        if (shown.isEmpty()) {
            convert(source, target, QStringLiteral("pdf"));
            return;
        }
        const QString partial = OutputFolder::PartialName(target);
        // QFile::copy fails when its destination already exists.
        QFile::remove(partial);
        if (!QFile::copy(shown, partial))
            throw std::runtime_error(QStringLiteral("Không ghi được file %1").arg(target).toStdString());
        OutputFolder::Commit(partial, target);
    });
}
