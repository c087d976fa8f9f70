/*
 * Opens the report form that belongs to one catalogue row. The row is first read into plain
 * values, whose RID then selects a dispatch row; that row names the form class to create and says
 * which values the form takes over. The form must be filled before it is executed, and it is
 * destroyed when the launch returns.
 */
#include "reportlauncher.h"

#include "reportdispatch.h"
#include "reportform.h"
#include "reportstatements.h"
#include "twzkbmmemtable.h"

#include <QLineEdit>

CatalogueRow CatalogueRow::FromTable(const TWzKbmMemTable& catalogue, int row) {
    CatalogueRow values;
    const auto view = catalogue.RowAt(row);
    // A column the catalogue lacks reads as an empty string, so a missing RID becomes 0 through
    // toInt().
    auto text = [&](const char* name) {
        const int field = catalogue.FindField(name);
        return field < 0 ? QString() : QString::fromStdString(view[field].toText());
    };
    values.rid = text("RID").toInt();
    values.rname = text("RNAME");
    values.rtitle = text("RTITLE");
    values.rtitle2 = text("RTITLE2");
    values.reportTmp = text("REPORTTMP");
    values.reportTmp2 = text("REPORTTMP2");
    values.mauBc = text("MAU_BC");
    values.mauSo = text("MAU_SO");
    values.xls = text("XLS");
    return values;
}

void ApplyDispatch(ReportForm& form, const DispatchRow& row, const CatalogueRow& values) {
    // None leaves the form's own setting alone; a value other than C, such as CPrime, sets it to
    // false.
    if (row.consolidated != Consolidated::None)
        form.SetConsolidated(row.consolidated == Consolidated::C);
    const unsigned copies = row.copies;
    if (copies & Copy::Caption)
        form.setWindowTitle(values.rname);
    if (copies & (Copy::Title1 | Copy::Title))
        form.txtTitle1->setText(values.rtitle);
    if (copies & Copy::Title2)
        form.txtTitle2->setText(values.rtitle2);
    if (copies & Copy::ReportTmp)
        form.ReportTmp = values.reportTmp;
    if (copies & Copy::ReportTmp2)
        form.ReportTmp2 = values.reportTmp2;
    if (copies & Copy::MaBc)
        form.lMA_Bc = values.mauBc;
    if (copies & Copy::MauSo)
        form.lMau_So = values.mauSo;
    if (copies & Copy::Xls)
        form.XlsFileTmp = values.xls;
    if (copies & Copy::RId)
        form.rId = values.rid;
    // Set without a copy flag, so a 0 in the dispatch row overwrites the form's value too.
    form.lLoai_Bc = row.loaiBc;
    // Fields of the form's own ("pMa_Bc"), read by its hooks.
    for (const DispatchSetting& s : row.settings)
        form.setProperty(s.name, QString::fromUtf8(s.value));
    // An override naming a table the form doesn't have is skipped silently.
    for (const StatementOverride& s : row.statements)
        if (TWzKbmMemTable* statement = form.Statement(QString::fromLatin1(s.table)))
            ReportStatements::Assign(*statement, s.statement);
}

// Returns a reference to the one static factory, so assigning to it changes the forms later
// launches create.
ReportFormFactory& ReportFormFactoryHook() {
    static ReportFormFactory factory = [](const QString& formClass, QWidget* parent) {
        return CreateReportForm(formClass, parent);
    };
    return factory;
}

// False means no form was shown: the RID has no dispatch row or the factory returned null. The
// result of exec() is ignored.
bool LaunchReport(const CatalogueRow& values, QWidget* parent) {
    const DispatchRow* row = FindDispatch(values.rid);
    if (!row)
        return false;
    std::unique_ptr<ReportForm> form = ReportFormFactoryHook()(QString::fromLatin1(row->formClass), parent);
    if (!form)
        return false;
    ApplyDispatch(*form, *row, values);
    form->exec();
    return true;
}
