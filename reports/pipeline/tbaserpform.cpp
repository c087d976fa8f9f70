/*
 * Base dialog of the report forms, taking an accept from template to preview. A click enters
 * runAccept, which reports errors around cmdChap_NhanClick; that loads the layout into rp, writes
 * styles and headings into it and has ShowRp render it with rpData. The heading methods change rp
 * in place, so a layout must be loaded first. Workbook reports instead fill a template from the
 * registered data sets.
 */
#include "tbaserpform.h"

#include "dailylog.h"
#include "msgbox.h"
#include "outputfolder.h"
#include "reportheadings.h"
#include "templatelocator.h"
#include "treportpreviewform.h"
#include "tviewxls2form.h"
#include "xlsxtemplate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TBASERPForm::TBASERPForm(QWidget* parent) : TModalForm(parent) {
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    cmdChap_Nhan = new QPushButton(QStringLiteral("&Chấp nhận"), this);
    cmdChap_Nhan->setObjectName(QStringLiteral("cmdChap_Nhan"));
    cmQuayRa = new QPushButton(QStringLiteral("&Quay ra"), this);
    cmQuayRa->setObjectName(QStringLiteral("cmQuayRa"));
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(cmdChap_Nhan);
    bar->addWidget(cmQuayRa);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clientArea_, 1);
    layout->addLayout(bar);
    connect(cmdChap_Nhan, &QPushButton::clicked, this, [this] { runAccept(); });
    connect(cmQuayRa, &QPushButton::clicked, this, &QDialog::reject);
}

void TBASERPForm::AddDataset(const QString& fName, TWzKbmMemTable* fDataset) {
    // A name already registered, in whatever case, gets the new table, so repeated accepts do not
    // pile up entries. Just the pointer is kept: the table must outlive its use in XlsReport.
    for (RDataset& entry : datasets_)
        if (entry.fName.compare(fName, Qt::CaseInsensitive) == 0) {
            entry.fDataset = fDataset;
            return;
        }
    datasets_.push_back({fName, fDataset});
}

void TBASERPForm::XlsReport(const QString& InXls, const QString& OutXls) {
    XlsxTemplate::Fill(TemplateLocator::Find(TemplateLocator::kXls, InXls), OutXls, datasets_);
}

void TBASERPForm::ViewXls(const QString& xlsFile) {
    if (ViewXlsHook) {
        ViewXlsHook(xlsFile);
        return;
    }
    TViewXls2Form viewer(this);
    viewer.FileXls = xlsFile;
    viewer.setWindowState(Qt::WindowMaximized);
    viewer.exec();
}

void TBASERPForm::LoadReportTmp(const QString& FileName) {
    rp = ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, FileName));
}

bool TBASERPForm::RunTemplatePipeline() {
    // Without a layout name nothing is loaded, and the false return keeps cmdChap_NhanClick from
    // showing a report.
    if (ReportTmp.trimmed().isEmpty())
        return false;
    LoadReportTmp(ReportTmp.trimmed());
    CHANGESTYLE();
    SETCHUCDANH();
    SETTIEUDE();
    return true;
}

void TBASERPForm::CHANGESTYLE() {
    ReportHeadings::ChangeStyles(rp);
}

void TBASERPForm::SETCHUCDANH() {
    rpData.variables["VTEN_CQ1"] = Session.ten1;
    rpData.variables["VTEN_CQ2"] = Session.ten2;
    const auto sysvar = Session.sysvar ? Session.sysvar : [](const QString&) { return QString(); };
    for (const auto& [memo, text] :
         ReportHeadings::Signatures(Session.ten1, Session.ten2, Session.userFullName, sysvar))
        rp.SetText(memo, text);
}

void TBASERPForm::rpBeforePrint() {
    ReportHeadings::EqualizeUnitNames(rp);
}

void TBASERPForm::ShowRp() {
    // Must come before rendering, which takes rp as it stands.
    rpBeforePrint();
    ShowDocument({{&rp, rpData}});
}

QString TBASERPForm::ShowDocument(const std::vector<ReportRenderer::Part>& parts) {
    const RenderedDocument document = ReportRenderer::Render(parts);
    const QString pdf = OutputFolder::NewFile(QStringLiteral("T"), QStringLiteral(".pdf"));
    // The PDF is written before the preview opens, since both the hook and the preview form
    // receive its path.
    ReportRenderer::WritePdf(document, pdf);
    if (PreviewHook) {
        PreviewHook(document, pdf);
    } else {
        TReportPreviewForm preview(document, pdf, this);
        preview.setWindowTitle(windowTitle());
        preview.exec();
    }
    return pdf;
}

void TBASERPForm::cmdChap_NhanClick() {
    if (RunTemplatePipeline())
        ShowRp();
}

void TBASERPForm::runAccept() {
    // The preview runs its own event loop; the disabled button keeps a second click from starting
    // another accept meanwhile.
    cmdChap_Nhan->setEnabled(false);
    try {
        cmdChap_NhanClick();
    } catch (const std::exception& e) {
        DailyLog::instance().write(e.what());
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
    }
    cmdChap_Nhan->setEnabled(true);
}
