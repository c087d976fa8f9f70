/*
 * Turns a template into a finished Word document or workbook and puts it on screen. A Word run is
 * filled into a fixed target name in the output folder and handed to the shower kept by ShowHook;
 * a workbook run is filled from the form's registered data sets and shown by the form itself. Both
 * writers read the template path from the run, so it has to be resolved before they are called.
 */
#include "templateoutput.h"

#include "documentconverter.h"
#include "docxtemplate.h"
#include "msgbox.h"
#include "outputfolder.h"
#include "producedfileopener.h"
#include "reportform.h"
#include "reportpipeline.h"
#include "templatelocator.h"
#include "treportpreviewform.h"
#include "tviewdoc2f.h"
#include "twait.h"
#include "xlsxtemplate.h"

#include <QFile>
#include <QFileInfo>

namespace TemplateOutput {

namespace {

QString inXls(const char* name) {
    return TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls), QString::fromLatin1(name));
}

// A viewer that throws a standard exception does not lose the result: the file goes to
// ProducedFileOpener instead.
void showDocument(const QString& file, const QString& caption) {
    try {
        TViewDoc2F viewer;
        viewer.fileDoc = file;
        viewer.setWindowTitle(caption);
        viewer.setWindowState(Qt::WindowMaximized);
        viewer.exec();
    } catch (const std::exception&) {
        ProducedFileOpener::Open(file);
    }
}

} // namespace

QString FindDocx(const TemplateFile& file, bool& failed) {
    failed = false;
    const QString docx = inXls(file.name);
    if (QFileInfo(docx).isFile())
        return docx;
    if (!file.rtf)
        return {};
    const QString rtf = inXls(file.rtf);
    if (!QFileInfo(rtf).isFile())
        return {};
    const QString cached =
        OutputFolder::Path() + QStringLiteral(".template-") + QString::fromLatin1(file.name);
    const QFileInfo cache(cached);
    // Equal times count as fresh; a newer RTF is converted again over the same cached path.
    if (cache.isFile() && cache.lastModified() >= QFileInfo(rtf).lastModified())
        return cached;
    TWait wait(QStringLiteral("Đang chuyển mẫu sang DOCX..."));
    failed = !wait.Start1([&] { convert(rtf, cached, QStringLiteral("docx")); });
    return failed ? QString() : cached;
}

QString WorkbookPath(const TemplateFile& file, const QString& catalogueName) {
    return TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls),
                                 file.name ? QString::fromLatin1(file.name) : catalogueName.trimmed());
}

void WriteDocument(ReportRun& run) {
    const TemplateFile& file = run.kind.templateFile;
    const QString target = OutputFolder::Path() + QString::fromLatin1(file.target);
    // Tested before filling because the target name is the same for each run of a kind, so an
    // earlier copy may still be open.
    if (const QString inUse = TargetInUseMessage(target); !inUse.isEmpty()) {
        MsgBox(MsgDefault::Ok, inUse, MsgType::Information, MsgButtons::Ok);
        return;
    }
    DocxTemplate::Data data;
    data.header = run.header;
    // An empty name leaves the default of DocxTemplate::Data in place.
    if (!run.headerName.isEmpty())
        data.headerName = run.headerName;
    data.sections = run.sections;
    try {
        DocxTemplate::Fill(run.templatePath, target, data);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Lỗi kết xuất") + QLatin1Char('\r') + QString::fromUtf8(e.what()),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    ShowHook()(target, QString::fromUtf8(file.caption));
}

void WriteWorkbook(ReportRun& run) {
    run.form.ViewXls(XlsxTemplate::FillNew(run.templatePath, run.form.fListDataset(), 0));
}

DocumentShower& ShowHook() {
    static DocumentShower shower = showDocument;
    return shower;
}

} // namespace TemplateOutput
