#pragma once
#include "docxtemplate.h"
#include "reportkind.h"
#include "reportparams.h"

#include <QString>

#include <map>

class ReportForm;
class TWzKbmMemTable;

// One accept of a report form: what its steps share.
struct ReportRun {
    ReportRun(ReportForm& form, const ReportKind& kind) : form(form), kind(kind) {}

    ReportForm& form;
    const ReportKind& kind;
    ReportBindInputs inputs;          // what the statements were bound with
    QString templatePath;             // template outputs: the template the layout check found
    TWzKbmMemTable* header = nullptr; // the header table a template reads (Dbf2, mThamSo), under headerName
    QString headerName;
    std::map<QString, DocxTemplate::SectionRows> sections; // DOCX output: the lines of each section, by key

    // The memory table a step reads. A kind without it is refused by the kinds' test; should one come through
    // all the same, the accept ends with a message instead of reading what is not there.
    TWzKbmMemTable& Need(const char* table) const;
};

// The accept of every report form, in named steps:
//   check unit -> check layout -> bind -> fetch -> headings -> bind data sets -> output.
// The kind's record decides what each step does; a kind adds steps of its own before the unit check, after
// the fetch or as its output (ReportStep) and replaces none of the others. A step that refuses ends the
// accept with its message; errors raised end it and are shown by the form. User-interface thread; only the
// fetch runs on the wait dialog's worker.
namespace ReportPipeline {
void Run(ReportForm& form);
} // namespace ReportPipeline
