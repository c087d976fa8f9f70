/*
 * Opens the report form that belongs to a catalogue row. The row's id selects a kind and a
 * variant, the factory hook builds the kind's form, and the row's texts and the variant's settings
 * are loaded into it before it runs modally. A false result means no form was opened.
 */
#include "reportlauncher.h"

#include "reportform.h"
#include "reportkinds.h"
#include "twzkbmmemtable.h"

#include <QLineEdit>

CatalogueRow CatalogueRow::FromTable(const TWzKbmMemTable& catalogue, int row) {
    CatalogueRow values;
    const auto view = catalogue.RowAt(row);
    // A column the catalogue lacks reads as an empty text, so a missing or non-numeric RID becomes
    // 0.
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

void ApplyVariant(ReportForm& form, const ReportVariant& variant, const CatalogueRow& values) {
    if (variant.consolidated != Consolidated::None)
        form.SetConsolidated(variant.consolidated == Consolidated::C);
    // The mask belongs to the kind, not the variant. A clear bit leaves the form's own value: with
    // Caption | RId, only the window title and rId come from the row.
    const unsigned copies = form.Kind().copies;
    if (copies & Copy::Caption)
        form.setWindowTitle(values.rname);
    // Either bit fills the same title field.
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
    // Unlike the masked values, these are assigned for every variant, so an unset one overwrites
    // what the form held.
    form.lLoai_Bc = variant.loaiBc;
    form.pMa_Bc = variant.reportCode;
    form.lMA_ND = variant.contentCode;
    form.lLoaiSl = variant.loaiSl;
    form.lLoai = variant.listingKind;
    // Names without a matching widget are skipped; findChild also searches nested children.
    for (const char* name : variant.hidden)
        if (auto* widget = form.findChild<QWidget*>(QString::fromLatin1(name)))
            widget->hide();
    for (const StatementOverride& s : variant.statements)
        if (TWzKbmMemTable* statement = form.Statement(QString::fromLatin1(s.table)))
            statement->SetStatement(s.statement);
}

// Returns a reference to the one shared factory, so assigning to it changes how all later launches
// build their forms.
ReportFormFactory& ReportFormFactoryHook() {
    static ReportFormFactory factory = [](const ReportKind& kind, QWidget* parent) {
        return CreateReportForm(kind, parent);
    };
    return factory;
}

bool LaunchReport(const CatalogueRow& values, QWidget* parent) {
    const ReportKindMatch match = FindReportKind(values.rid);
    // A match sets kind and variant together, so this test also covers the variant dereferenced
    // below.
    if (!match.kind || match.kind->output == ReportOutput::None)
        return false;
    std::unique_ptr<ReportForm> form = ReportFormFactoryHook()(*match.kind, parent);
    if (!form)
        return false;
    ApplyVariant(*form, *match.variant, values);
    form->exec();
    return true;
}
