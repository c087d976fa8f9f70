/*
 * Supplies the steps that the listing and comparison kinds hang into the report pipeline. A header
 * step gathers form boxes, session values and system variables into a ListingHeader, and setHeader
 * turns it into the one-row table Dbf2 and hands that to the run. For the item listing this
 * happens twice, the second time after the fetch, when the totals can be summed. The output step
 * then fills the workbook from the form's data sets and opens it through OpenHook. The
 * comparison's header step also adds the chosen report's codes to the bind inputs, so it has to
 * run before the statements are fetched.
 */
#include "listingreports.h"

#include "producedfileopener.h"
#include "reportform.h"
#include "reportpipeline.h"
#include "trialbalancereports.h"
#include "wztext.h"
#include "xlsxtemplate.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace ListingReports {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// A missing box and a hidden one both read as empty. Callers can therefore ask for a box that the
// current variant does not show and get no selection, even if text is left in it.
QString boxText(const ReportForm& form, const char* name) {
    const auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    return box && !box->isHidden() ? box->text().trimmed() : QString();
}

// A code's name: the catalogue's own when the form has one, else what its name box shows.
QString nameOf(const ReportForm& form, TWzKbmMemTable* catalogue, const QString& code, const char* nameBox) {
    // With a catalogue the name is looked up from the code, so it does not depend on what the name
    // box shows at the moment.
    if (catalogue)
        return form.codeName(catalogue, code).trimmed();
    const auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(nameBox));
    return box ? box->text().trimmed() : QString();
}

// The session's callback may be unset; the variable then reads as empty instead of the call
// throwing.
QString sysvar(const ReportForm& form, const char* name) {
    return form.Session.sysvar ? form.Session.sysvar(QString::fromLatin1(name)) : QString();
}

// The listings' common header: the working unit, the period of the quarter box, the titles and the
// signatures of the item listing (system variables NLB ... TEN_TTDV, the user's name as the preparer).
ListingHeader commonHeader(const ReportForm& form) {
    ListingHeader header;
    header.tenCq2 = form.Session.ten2;
    header.period = TrialBalanceReports::B1TKPeriod(form.spnQui->value(), form.Session.year);
    // The order is fixed by FillDbf2, which appends the six texts to the row by position: title
    // then name, for the preparer, KTT and TTDV.
    header.signatures = {sysvar(form, "NLB"),     form.Session.userFullName, sysvar(form, "KTT"),
                         sysvar(form, "TEN_KTT"), sysvar(form, "TTDV"),      sysvar(form, "TEN_TTDV")};
    header.title1 = form.txtTitle1->text();
    header.title2 = form.txtTitle2->text();
    return header;
}

// Shared end of the header steps. The table comes from the form and the run keeps only a pointer
// to it, so the form has to outlive the run's use of the header.
bool setHeader(ReportRun& run, const ListingHeader& header) {
    run.headerName = QStringLiteral("Dbf2");
    run.header = &run.form.OwnTable(run.headerName);
    FillDbf2(*run.header, header);
    return true;
}

ListingHeader perUnitHeader(const ReportForm& form) {
    ListingHeader header = commonHeader(form);
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    const QString lk = boxText(form, "txtMA_LK");
    // Not every kind has a second code box, so the pointer may be null; the empty code then leaves
    // the second part out of the selection line.
    const QString dt = form.txtMA_DT ? form.txtMA_DT->text().trimmed() : QString();
    const SecondCodeBox& second = form.Kind().boxes.secondCode;
    // A second box with neither catalogue gives null, and nameOf then falls back to the text of
    // txtTen_Dt.
    TWzKbmMemTable* secondCatalogue = second.catalogue == SecondCatalogue::FeeItems ? catalogues.feeItems
                                      : second.catalogue == SecondCatalogue::OtherSources
                                          ? catalogues.otherSources
                                          : nullptr;
    // An empty code makes SelectionText ignore the name beside it, so a name still standing in a
    // hidden box does no harm.
    header.tenLk = SelectionText(lk, nameOf(form, catalogues.classifications, lk, "txtTen_Lk"),
                                 QString::fromUtf8(second.heading ? second.heading : ""), dt,
                                 nameOf(form, secondCatalogue, dt, "txtTen_Dt"));
    return header;
}

bool perUnitHeaderStep(ReportRun& run) {
    return setHeader(run, perUnitHeader(run.form));
}

ListingHeader itemHeader(const ReportForm& form) {
    ListingHeader header = commonHeader(form);
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    // Only the item's code follows the label; its name is not added.
    header.tenCqx = QStringLiteral("Mục: ") + boxText(form, "txtMuc");
    const QString source = boxText(form, "txtMA_NKP");
    const QString fee = boxText(form, "txtMA_PLP");
    // lLoai picks which of the two codes is named. With 2 and a source chosen the line reads
    // "Nguồn kinh phí: code - name"; with 1, or with an empty code, tenNkp stays empty.
    if (form.lLoai == 2 && !source.isEmpty())
        header.tenNkp = QStringLiteral("Nguồn kinh phí: ") + source + QStringLiteral(" - ") +
                        nameOf(form, catalogues.otherSources, source, "txtTen_NKP");
    if (form.lLoai == 3 && !fee.isEmpty())
        header.tenNkp = QStringLiteral("Phí, lệ phí: ") + fee + QStringLiteral(" - ") +
                        nameOf(form, catalogues.feeItems, fee, "txtTEN_PLP");
    return header;
}

bool itemHeaderStep(ReportRun& run) {
    return setHeader(run, itemHeader(run.form));
}

bool itemTotalsStep(ReportRun& run) {
    // The header is built again from the form and the record loaded afresh, because the step
    // before the fetch had no rows to add up. The step is registered with tmp as its data set.
    ListingHeader header = itemHeader(run.form);
    const auto totals = ItemTotals(run.Need("tmp"));
    header.totalPs = totals[0];
    header.totalLk = totals[1];
    return setHeader(run, header);
}

// The comparison: the chosen report's codes go to the statement, its name heads the workbook; the
// signatures are the M_ system variables.
bool comparisonHeaderStep(ReportRun& run) {
    const ReportForm& form = run.form;
    const std::vector<Comparison>& items = Comparisons(form.Kind().formClass);
    // An index beyond the list falls back to the last item: 7 in a list of five gives item 4. The
    // list must not be empty, or size() - 1 would wrap around.
    const Comparison& chosen = items[std::min<std::size_t>(form.ChoiceIndex(), items.size() - 1)];
    ListingHeader header;
    // TEN_CQ2 carries the report's name here, where the other listings put the working unit.
    // Period, titles and selection stay empty.
    header.tenCq2 = QString::fromUtf8(chosen.reportName);
    header.signatures = {sysvar(form, "M_NLB"),     sysvar(form, "M_TEN_NLB"), sysvar(form, "M_KTT"),
                         sysvar(form, "M_TEN_KTT"), sysvar(form, "M_TTDV"),    sysvar(form, "M_TEN_TTDV")};
    const std::pair<const char*, Value> sent[] = {{"pma_bc", Value(std::string(chosen.reportCode))},
                                                  {"ploai_bc", Value(chosen.family)},
                                                  {"pma_hieu", Value(std::string(chosen.lineCode))}};
    // The codes are added to the run's extra inputs, which is how the radio choice reaches the
    // statement; the first choice of TDCP1_2Form sends B011QT, 1 and 09.
    for (const auto& [name, value] : sent)
        run.inputs.extra.emplace_back(name, value);
    return setHeader(run, header);
}

// The workbook into the output folder, its rows fitted from `firstRow` (none for 0), opened when written.
void writeAndOpen(ReportRun& run, int firstRow) {
    const QString out = XlsxTemplate::FillNew(run.templatePath, run.form.fListDataset(), firstRow);
    // The check on disk keeps the opener from being called with a path where no workbook was
    // written.
    if (QFileInfo(out).isFile())
        OpenHook()(out);
}

bool perUnitOutput(ReportRun& run) {
    writeAndOpen(run, 5);
    return true;
}

bool itemOutput(ReportRun& run) {
    writeAndOpen(run, 0);
    return true;
}

bool comparisonOutput(ReportRun& run) {
    writeAndOpen(run, 18);
    return true;
}

// The order is that of the radio buttons, and the button's index selects the entry. Reordering is
// harmless as long as caption and codes stay together in one row.
const std::vector<Comparison> kByReport = {
    {"Phần I & Phần II - Báo cáo B01.1/BCQT", "B011QT", 1, "09", "Báo cáo B01.1/BCQT"},
    {"Phần I & Phần II - Báo cáo B01.4/BCQT", "B014QT", 4, "05", "Báo cáo B01.4/BCQT"},
    {"Phần I & Phần II - Báo cáo B01.5/BCQT", "B015QT", 1, "09", "Báo cáo B01.5/BCQT"},
    {"Phần I & Phần II - Báo cáo B01.8/BCQT", "B018QT", 8, "09", "Báo cáo B01.8/BCQT"},
    {"Phần I & Phần II - Báo cáo B01.9/BCQT", "B019QT", 1, "05", "Báo cáo B01.9/BCQT"},
};
const std::vector<Comparison> kBySource = {
    {"Phần I & Phần II - Báo cáo B01.4/BCQT", "B014QT", 4, "05", "Báo cáo B01.4/BCQT"},
    {"Phần I & Phần II - Báo cáo B01.8/BCQT", "B018QT", 8, "09", "Báo cáo B01.8/BCQT"},
};

} // namespace

void FillDbf2(TWzKbmMemTable& dbf2, const ListingHeader& header) {
    // name and size of each field; a size of 0 is an amount
    static const std::vector<std::pair<const char*, int>> layout = {
        {"TEN_CQ2", 100},  {"TEN_CQX", 100},  {"TIEU_DE", 200}, {"THOI_GIAN", 150}, {"NLB", 50},
        {"TEN_NLB", 50},   {"KTT", 50},       {"TEN_KTT", 50},  {"TTDV", 50},       {"TEN_TTDV", 50},
        {"TIEU_DE1", 360}, {"TIEU_DE2", 360}, {"TIENCHU", 520}, {"TONG_PS", 0},     {"TONG_LK", 0},
        {"TEN_NKP", 360},  {"TEN_LK", 360},   {"TEN_DT", 360}};
    // The row further down is matched to these fields by position alone, 18 of each. A field added
    // or moved in the layout needs its value added or moved at the same place.
    std::vector<FieldDef> fields(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        fields[i].name = layout[i].first;
        fields[i].type = layout[i].second ? ValueType::Text : ValueType::Decimal;
        fields[i].size = layout[i].second;
    }

    // TIEU_DE, TIENCHU and TEN_DT get no value from the header; the empty Value() keeps their
    // places so that the following values do not shift.
    TWzKbmMemTable::RowValues row = {text(header.tenCq2), text(header.tenCqx), Value(), text(header.period)};
    for (const QString& signature : header.signatures)
        row.emplace_back(text(signature));
    // Upper case is applied only here, so the ListingHeader still holds the titles as typed.
    row.emplace_back(text(UpperText(header.title1)));
    row.emplace_back(text(UpperText(header.title2)));
    row.emplace_back(Value());
    row.emplace_back(header.totalPs);
    row.emplace_back(header.totalLk);
    row.emplace_back(text(header.tenNkp));
    row.emplace_back(text(header.tenLk));
    row.emplace_back(Value());
    dbf2.LoadRows(std::move(fields), {std::move(row)});
}

// The classification's code only decides whether its part appears; the text shows the name. With
// name A, prefix "P: ", second code 12 and second name B the result is "Loại khoản: A", CR LF, "P:
// 12 - B".
QString SelectionText(const QString& classificationCode, const QString& classificationName,
                      const QString& prefix, const QString& secondCode, const QString& secondName) {
    QString selection;
    if (!classificationCode.trimmed().isEmpty())
        selection = QStringLiteral("Loại khoản: ") + classificationName.trimmed();
    // The line break is added only after a first part, so a second code alone does not start with
    // an empty line. With neither code the result is empty.
    if (!secondCode.trimmed().isEmpty()) {
        if (!selection.isEmpty())
            selection += QStringLiteral("\r\n");
        selection += prefix + secondCode.trimmed() + QStringLiteral(" - ") + secondName.trimmed();
    }
    return selection;
}

std::array<Decimal, 2> ItemTotals(const TWzKbmMemTable& rows) {
    std::array<Decimal, 2> totals{};
    // A table that is not open has no rows to read, so both totals stay at their starting value.
    if (!rows.Active())
        return totals;
    const std::array<int, 2> fields = {rows.FindField("SO_PS"), rows.FindField("SO_LK")};
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const auto row = rows.RowAt(r);
        // A column the statement does not return is skipped and its total stays zero. Values of
        // another type than Decimal are parsed from their text, so integer or text amounts add up
        // too: 100, NULL and 50 give 150.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] >= 0 && !row[fields[i]].isNull())
                totals[i] += row[fields[i]].type() == ValueType::Decimal
                                 ? row[fields[i]].asDecimal()
                                 : Decimal::parse(row[fields[i]].toText());
    }
    return totals;
}

// Any name other than TDCP1_2XForm gets the longer list. The reference points to a constant of the
// program, so callers may keep it.
const std::vector<Comparison>& Comparisons(const char* formClass) {
    return QLatin1String(formClass) == QLatin1String("TDCP1_2XForm") ? kBySource : kByReport;
}

std::vector<const char*> ComparisonCaptions(const char* formClass) {
    std::vector<const char*> captions;
    for (const Comparison& c : Comparisons(formClass))
        captions.push_back(c.caption);
    return captions;
}

std::vector<ReportStep> PerUnitListingSteps() {
    return {{StepPoint::BeforeUnitCheck, "listing header", perUnitHeaderStep},
            {StepPoint::Output, "listing workbook", perUnitOutput}};
}

// The header is set before the check and again after the fetch; the workbook comes last because it
// needs the totals.
std::vector<ReportStep> ItemListingSteps() {
    return {{StepPoint::BeforeUnitCheck, "item listing header", itemHeaderStep},
            {StepPoint::AfterFetch, "item listing totals", itemTotalsStep, {"tmp"}},
            {StepPoint::Output, "item listing workbook", itemOutput}};
}

std::vector<ReportStep> ComparisonSteps() {
    return {{StepPoint::BeforeUnitCheck, "comparison header", comparisonHeaderStep},
            {StepPoint::Output, "comparison workbook", comparisonOutput}};
}

// Returned by reference to one static object, so assigning to the result changes the opener for
// later output steps.
WorkbookOpener& OpenHook() {
    static WorkbookOpener opener = ProducedFileOpener::Open;
    return opener;
}

} // namespace ListingReports
