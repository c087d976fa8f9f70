#pragma once
#include <QString>

#include <functional>

class ReportForm;

// The report forms that produce a Word document instead of a preview: the notes B04/BCTC (TB04TCFORM), the
// consolidated and intermediate units' notes (TB04TCTHFORM) and C08 (TC08FORM). Their accept binds the
// parameters, fetches the function, the section codes and the lines in one request, cuts the lines into the
// template's sections, fills XLS/<template>.docx with them and the header mThamSo into B04TC.DOCX,
// B04TCTH.DOCX or C08.DOCX of the private output folder, and shows it. User-interface thread.
namespace NotesDocumentReport {

// Hides the boxes the form does not have (quarter; the B04TCTH form's codes; C08's codes and titles).
void Setup(ReportForm& form);
// The whole accept of these forms; bad input and a failed fill end with a message, a failed fetch silently.
void Accept(ReportForm& form);

// Shows the produced document; the default opens the document viewer with the form's caption, else the
// system's program. Tests replace it.
using DocumentShower = std::function<void(const QString& file, const QString& caption)>;
DocumentShower& ShowHook();

} // namespace NotesDocumentReport
