#pragma once
#include <QString>

#include <functional>

struct ReportRun;
struct TemplateFile;

// The outputs of report kinds that fill a template of the XLS folder instead of a layout: a Word document
// (DOCX) or a workbook (XLSX), written into the output folder and shown. User-interface thread.
namespace TemplateOutput {

// The DOCX template; one the installation has only as RTF is converted once and kept in the output folder
// until the RTF changes. Empty when there is neither (the message is the caller's), and when a conversion
// failed
// (`failed`; the wait dialog has shown why).
QString FindDocx(const TemplateFile& file, bool& failed);
// The workbook template: the kind's own, else the catalogue's (XlsFileTmp).
QString WorkbookPath(const TemplateFile& file, const QString& catalogueName);

// Fills the run's template with its header and sections into the kind's target document and shows it. A
// target another program holds, or a fill that fails, ends with a message and writes nothing.
void WriteDocument(ReportRun& run);
// Fills the run's workbook template with the data sets the form registered into a new workbook and shows it.
void WriteWorkbook(ReportRun& run);

// Shows a produced document; the default opens the document viewer with the caption, else the system's
// program. Tests replace it.
using DocumentShower = std::function<void(const QString& file, const QString& caption)>;
DocumentShower& ShowHook();

} // namespace TemplateOutput
