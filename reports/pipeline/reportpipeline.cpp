/*
 * Carries one accept of a report form from its checks to its output, as the kind's record directs.
 * Run creates a ReportRun on the stack, and the functions below pass their results on through it:
 * the layout check leaves the template path, bind fills the inputs and bindDataSets fills the
 * sections. A refusal travels back as false and ends the accept, while a missing table or layout
 * is thrown to the caller. The layout must be loaded before headings are written into it, and the
 * statements must be bound before they are fetched.
 */
#include "reportpipeline.h"

#include "developerworkbook.h"
#include "msgbox.h"
#include "reportform.h"
#include "reportlayout.h"
#include "templatelocator.h"
#include "templateoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include <stdexcept>

TWzKbmMemTable& ReportRun::Need(const char* table) const {
    if (TWzKbmMemTable* statement = form.Statement(QString::fromLatin1(table)))
        return *statement;
    throw std::logic_error(QStringLiteral("Báo cáo %1 thiếu câu lệnh %2")
                               .arg(QString::fromLatin1(kind.formClass), QString::fromLatin1(table))
                               .toStdString());
}

namespace ReportPipeline {

namespace {

// Steps of one point run in the record's order; the first to return false keeps the later ones
// from running.
bool runSteps(ReportRun& run, StepPoint point) {
    for (const ReportStep& step : run.kind.steps)
        if (step.point == point && !step.run(run))
            return false;
    return true;
}

bool checkUnit(ReportRun& run) {
    const UnitCheck& check = run.kind.unitCheck;
    // A kind that names no box, or a form without a line edit of that name, passes the check.
    auto* box = check.box ? run.form.findChild<QLineEdit*>(QString::fromLatin1(check.box)) : nullptr;
    if (!box)
        return true;
    const ReportSession& session = run.form.Session;
    const QString refused =
        UnitCheckMessage(check, box->text(), session.administrator, session.developer, box->isEnabled());
    if (refused.isEmpty())
        return true;
    MsgBox(MsgDefault::Ok, refused, MsgType::Error, MsgButtons::Ok);
    if (check.focus)
        box->setFocus();
    return false;
}

// A layout the catalogue does not name is refused like one that is not there.
const QString& layoutName(const QString& name) {
    // A name of blanks counts as missing. The name is returned by reference and untrimmed, so
    // callers trim it before loading.
    if (name.trimmed().isEmpty())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + TemplateLocator::Find(TemplateLocator::kReports, QString()))
                .toStdString());
    return name;
}

// The layout (or template) is there and loads before anything is fetched.
bool checkLayout(ReportRun& run) {
    ReportForm& form = run.form;
    switch (run.kind.output) {
    case ReportOutput::Preview:
        // Loading replaces the form's layout, so the styles must be changed after it, not before.
        form.LoadReportTmp(layoutName(form.ReportTmp).trimmed());
        form.CHANGESTYLE();
        return true;
    case ReportOutput::CrossTab:
        // Called only for its check: the second layout must have a name, but it is not loaded
        // here.
        layoutName(form.ReportTmp2);
        form.LoadReportTmp(layoutName(form.ReportTmp).trimmed());
        form.CHANGESTYLE();
        return true;
    case ReportOutput::DocxTemplate: {
        bool failed = false;
        // Two ways to fail: with the flag set the accept ends without a message from here, while
        // an empty path without the flag is reported below as a missing file.
        run.templatePath = TemplateOutput::FindDocx(run.kind.templateFile, failed);
        if (failed)
            return false;
        if (run.templatePath.isEmpty()) {
            const QString wanted = TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls),
                                                         QString::fromLatin1(run.kind.templateFile.name));
            MsgBox(MsgDefault::Ok, QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(wanted),
                   MsgType::Error, MsgButtons::Ok);
            return false;
        }
        return true;
    }
    case ReportOutput::XlsxTemplate:
        run.templatePath = TemplateOutput::WorkbookPath(run.kind.templateFile, form.XlsFileTmp);
        if (!QFileInfo(run.templatePath).isFile())
            throw ReportLayoutError(
                (QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(run.templatePath)).toStdString());
        return true;
    case ReportOutput::None:
        break;
    }
    // Reached by ReportOutput::None, so such a kind ends here before anything is bound or fetched.
    throw std::logic_error("report kind without an output");
}

// What a box sends: its text, or nothing when the user can neither see nor change it (an ordinary user's
// block box, a box its variant disabled or hid), whatever stands in it.
QString sentText(const ReportForm& form, const QLineEdit* box) {
    // Both states are asked relative to the form, so a box does not count as hidden or disabled
    // merely because the form itself is.
    return box && box->isEnabledTo(&form) && box->isVisibleTo(&form) ? box->text() : QString();
}

Value extraValue(const ReportRun& run, ParamSource source) {
    const ReportForm& form = run.form;
    switch (source) {
    case ParamSource::ReportCode:
        return BoxValue(form.pMa_Bc);
    case ParamSource::CatalogueCode:
        return BoxValue(form.lMA_Bc);
    case ParamSource::ConsolidatedOne:
        // Variant 9 gives NULL, variant 10 gives 1: the same limit at which BindReportParams stops
        // binding the boxes.
        return form.lLoai_Bc > 9 ? Value(1) : Value();
    case ParamSource::Account:
        return BoxValue(sentText(form, form.findChild<QLineEdit*>(QStringLiteral("txtMA_DV2"))));
    case ParamSource::SecondCode:
        return BoxValue(sentText(form, form.txtMA_DT));
    case ParamSource::ContentCode:
        return BoxValue(form.lMA_ND);
    case ParamSource::ListingKind:
        // Sent as a number even when it is 0; it has no NULL form, unlike the text sources above.
        return Value(form.lLoai);
    }
    return {};
}

void bind(ReportRun& run) {
    ReportForm& form = run.form;
    ReportBindInputs& in = run.inputs;
    in.unit2 = form.Session.unit2;
    in.year = form.Session.year;
    // BindReportParams knows only the limit of 10, so the binding is expressed as a variant
    // number: Always passes 0 and the boxes are bound, Never passes 10 and they go as NULL. The
    // form's own variant is left unchanged.
    in.loaiBc = run.kind.binding == BoxBinding::ByVariant ? form.lLoai_Bc
                : run.kind.binding == BoxBinding::Always  ? 0
                                                          : 10;
    // A quarter box the kind disabled or hid still holds the kind's own quarter (0, or 1 for the trial
    // balance's check), which its statements need.
    in.quarter = form.spnQui->value();
    in.block = sentText(form, form.txtMA_KHOI);
    in.unit = sentText(form, form.txtMA_DV);
    // A disabled or hidden spin box sends NULL instead of its value; one the form does not have
    // adds no parameter.
    for (const ParamBox& box : run.kind.paramBoxes)
        if (const auto* spin = form.findChild<QSpinBox*>(QString::fromLatin1(box.name)))
            in.extra.emplace_back(box.param, spin->isEnabledTo(&form) && spin->isVisibleTo(&form)
                                                 ? Value(spin->value())
                                                 : Value());
    // The extras are bound in the order they are added, so for a repeated name a code box wins
    // over these, and these win over a spin box.
    for (const ExtraParam& param : run.kind.params)
        in.extra.emplace_back(param.name, extraValue(run, param.source));
    for (const CodeBox& box : run.kind.codeBoxes)
        in.extra.emplace_back(
            box.param, BoxValue(sentText(form, form.findChild<QLineEdit*>(QString::fromLatin1(box.name)))));
    // Every statement is offered the same inputs and takes just the names it holds.
    for (TWzKbmMemTable* statement : form.Statements())
        BindReportParams(*statement, in);
}

// A developer aid: a workbook that cannot be written is no reason to withhold the report.
void developerWorkbook(ReportRun& run) {
    const ReportForm& form = run.form;
    // DeveloperMarker is tested for being set before it is called, since an empty function would
    // throw.
    if (!run.kind.developerTable || !form.Session.developer || !form.DeveloperMarker ||
        !form.DeveloperMarker())
        return;
    try {
        // Need stands inside the try, so a missing developer table does not stop the report
        // either.
        WriteDeveloperWorkbook(run.Need(run.kind.developerTable),
                               QString::fromLatin1(run.kind.developerWorkbook));
    } catch (const std::exception&) {
    }
}

void headings(ReportRun& run) {
    if (run.kind.output != ReportOutput::Preview)
        return; // cross-tabs head every block they load; templates read the header a step filled
    run.form.SETCHUCDANH();
    run.form.SETTIEUDE();
}

void bindDataSets(ReportRun& run) {
    ReportForm& form = run.form;
    if (run.kind.output == ReportOutput::XlsxTemplate && run.header)
        form.AddDataset(run.headerName, run.header);
    for (const ReportDataSet& dataSet : run.kind.dataSets) {
        if (!dataSet.dataSet)
            continue;
        TWzKbmMemTable& table = run.Need(dataSet.table);
        const QString name = QString::fromLatin1(dataSet.dataSet);
        switch (run.kind.output) {
        case ReportOutput::Preview:
            // The first named data set becomes XlsDs. Run resets the pointer at the start, so each
            // accept chooses afresh.
            if (!form.XlsDs)
                form.XlsDs = &table;
            form.rpData.dataSets[name] = &table;
            break;
        case ReportOutput::DocxTemplate: {
            // Lists the row numbers of the section: a table of three records gives 0, 1, 2. The
            // map belongs to the run, so no rows carry over from an earlier accept.
            DocxTemplate::SectionRows& rows = run.sections[name];
            rows.table = &table;
            for (int r = 0; r < table.RecordCount(); ++r)
                rows.rows.push_back(r);
            break;
        }
        case ReportOutput::XlsxTemplate:
            form.AddDataset(name, &table);
            break;
        // A cross-tab registers nothing here, because output hands it its tables directly.
        default:
            break;
        }
    }
}

void output(ReportRun& run) {
    // Only the first Output step runs, and its result is not used: Run has nothing left to stop
    // but the closing of the statements.
    for (const ReportStep& step : run.kind.steps)
        if (step.point == StepPoint::Output) {
            step.run(run);
            return;
        }
    ReportForm& form = run.form;
    switch (run.kind.output) {
    case ReportOutput::Preview:
        form.ShowRp();
        break;
    case ReportOutput::CrossTab: {
        // These three tables are the ones OutputNeeds lists for a cross-tab; Need throws if one is
        // absent.
        const TWzKbmMemTable& lines = run.Need("qdChiTieu");
        const TWzKbmMemTable& amounts = run.Need("qdKetQUa");
        form.ShowCrossTab(lines, amounts, run.Need("qdDTPS"));
        break;
    }
    case ReportOutput::DocxTemplate:
        TemplateOutput::WriteDocument(run);
        break;
    case ReportOutput::XlsxTemplate:
        TemplateOutput::WriteWorkbook(run);
        break;
    case ReportOutput::None:
        break;
    }
}

// One request per request number, in their order; a failed one ends the accept (the wait dialog showed why).
bool fetch(ReportRun& run) {
    // Statements and data sets are paired by position, so the form must hold its statements in the
    // order of the kind's dataSets, one for each.
    const std::vector<TWzKbmMemTable*> statements = run.form.Statements();
    // The map sorts by request number. Data sets numbered 0, 1, 0 give a first request with the
    // first and third statements, then a second with the remaining one.
    std::map<int, std::vector<TWzKbmMemTable*>> requests;
    for (std::size_t i = 0; i < statements.size(); ++i)
        requests[run.kind.dataSets[i].request].push_back(statements[i]);
    for (const auto& [number, tables] : requests)
        if (!run.form.Fetch(tables))
            return false;
    return true;
}

void closeStatements(ReportForm& form) {
    for (TWzKbmMemTable* statement : form.Statements())
        statement->Close();
}

} // namespace

void Run(ReportForm& form) {
    ReportRun run{form, form.Kind()};
    // An accept that ended early may have left tables open, so they are closed before this one
    // starts.
    closeStatements(form);
    form.XlsDs = nullptr;
    // The order saves work: the layout is not looked for until the kind's own steps and the unit
    // check have passed.
    if (!runSteps(run, StepPoint::BeforeUnitCheck) || !checkUnit(run) || !checkLayout(run))
        return;
    bind(run);
    if (!fetch(run))
        return;
    // Written before the AfterFetch steps, so the workbook shows the rows as they were fetched.
    developerWorkbook(run);
    if (!runSteps(run, StepPoint::AfterFetch))
        return;
    headings(run);
    // Must follow the AfterFetch steps: a header table they set is registered here, and section
    // rows are counted as the steps left them.
    bindDataSets(run);
    output(run);
    // The notes' section list stays open with the form; the rest is read again on the next accept.
    if (run.kind.output != ReportOutput::DocxTemplate)
        closeStatements(form);
}

} // namespace ReportPipeline
