/*
 * Prepares what the Word templates of the notes documents read: the fetched lines cut into
 * sections, and a header table of one row. Both steps run after the fetch, first storing the
 * sections in the run and then passing through the same header code.
 */
#include "notesdocumentreport.h"

#include "notessections.h"
#include "reportform.h"
#include "reportpipeline.h"
#include "thamsotable.h"

namespace NotesDocumentReport {

namespace {

// The header record the templates read as mThamSo: unit names, the year and its last day, and the
// signatures.
void fillHeader(TWzKbmMemTable& table, const ReportSession& session) {
    const std::vector<FieldDef> fields = makeThamSoTable().FieldDefs();
    // Without a sysvar function in the session the value is an empty string, so the header is
    // still filled.
    const auto sysvar = [&session](const char* name) {
        return Value(session.sysvar ? session.sysvar(QString::fromLatin1(name)).toStdString()
                                    : std::string());
    };
    TWzKbmMemTable::RowValues row(fields.size());
    // Values are placed by field name, so the order of the fields is free. A name the table lacks
    // is skipped, and a field not set here keeps its default value.
    const auto set = [&](const char* name, Value value) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name)
                row[i] = std::move(value);
    };
    set("TEN_CQ1", Value(session.ten1.toStdString()));
    set("TEN_CQ2", Value(session.ten2.toStdString()));
    set("CHUONG", sysvar("MCHUONG_BC"));
    set("MA_DVSDNS", sysvar("MSDVSDNS"));
    set("NAM", Value(session.year));
    Date lastDay;
    lastDay.year = static_cast<std::int16_t>(session.year);
    lastDay.month = 12;
    lastDay.day = 31;
    set("NGAY_KT", Value(lastDay));
    set("NLB", sysvar("NLB"));
    set("TEN_NLB", Value(session.userFullName.toStdString()));
    set("KTT", sysvar("KTT"));
    set("TEN_KTT", sysvar("TEN_KTT"));
    set("TTDV", sysvar("TTDV"));
    set("TEN_TTDV", sysvar("TEN_TTDV"));
    table.LoadRows(fields, {std::move(row)});
}

bool withHeader(ReportRun& run) {
    // The run holds just a pointer to the header, so the table belongs to the form and outlives
    // this function.
    run.header = &run.form.OwnTable(QStringLiteral("mThamSo"));
    run.headerName = QStringLiteral("mThamSo");
    fillHeader(*run.header, run.form.Session);
    return true;
}

bool sections(ReportRun& run) {
    // The sections point into dbLines and do not copy its rows, so that table must stay unchanged
    // until the document is filled.
    run.sections = NotesSections::Split(run.Need("dbLines"), run.Need("ToTalScan"));
    return withHeader(run);
}

bool c08Bands(ReportRun& run) {
    run.sections = NotesSections::C08Bands(run.Need("dbLines"));
    return withHeader(run);
}

} // namespace

ReportStep SectionsStep() {
    return {StepPoint::AfterFetch, "notes sections", sections, {"dbLines", "ToTalScan"}};
}

ReportStep C08BandsStep() {
    return {StepPoint::AfterFetch, "C08 bands", c08Bands, {"dbLines"}};
}

} // namespace NotesDocumentReport
