#include "reportspec.h"

#include "notesdocumentreport.h"
#include "trialbalancereports.h"

const std::vector<ReportSpec>& ReportSpecs() {
    static const std::vector<ReportSpec> specs = [] {
        ReportSpec b01tc{"TB01TCFORM", {{"pdKetQua", "qB01TCFunction"}, {"qdKetQUa", "qB01TCLines"}}};
        b01tc.unitNamesUpper = true;

        ReportSpec b01qt{"TB01QTFORM",
                         {{"pdKetQua", "qB01QTFunction"},
                          {"qdKetQUa", "qB01QTAmounts"},
                          {"qdDTPS", "qB01QTColumns"},
                          {"qdChiTieu", "qB01QTLines"}}};
        b01qt.output = ReportOutput::CrossTab;
        b01qt.columnListViewer = true;
        // The notes documents, filled from Word templates.
        ReportSpec b04tc{"TB04TCFORM",
                         {{"pKetQua", "qB04TCFunction"}, {"ToTalScan", "qB04TCSections"}, {"dbLines", "qB04NotesLines"}}};
        ReportSpec b04tcth{"TB04TCTHFORM",
                           {{"pKetQua", "qB04TCTH2Function"},
                            {"qdKetQUa", "qB04AllLines"},
                            {"ToTalScan", "qB04TCTHSections"},
                            {"dbLines", "qB04NotesLines"}}};
        ReportSpec c08{"TC08FORM", {{"pKetQua", "qC08Function"}, {"dbLines", "qC08Lines"}}};
        for (ReportSpec* document : {&b04tc, &b04tcth, &c08}) {
            document->setup = NotesDocumentReport::Setup;
            document->accept = NotesDocumentReport::Accept;
        }

        // Trial-balance reports.
        ReportSpec cdtk{"TCDTKForm", {{"pdKetQua", "qCDTKFunction"}}};
        cdtk.quarterEnabled = true;
        cdtk.dataSetName = "rDS";
        cdtk.setup = TrialBalanceReports::SetUpCdtk;
        cdtk.headings = TrialBalanceReports::CdtkHeadings;
        cdtk.accept = TrialBalanceReports::AcceptCdtk;
        ReportSpec b1tk{"TB1TKForm", {{"pKetQua", "qB1TKFunction"}, {"Tmp", "qB1TKRows"}, {"qTong", "qB1TKTotals"}}};
        b1tk.quarterEnabled = true;
        b1tk.unitRequired = false;
        b1tk.accountBox = true;
        b1tk.setup = TrialBalanceReports::SetUpB1tk;
        b1tk.accept = TrialBalanceReports::AcceptB1tk;
        ReportSpec checkCdtk2{"TCHECK_CDTK2FORM", {{"pdKetQua", "qCheckCDTK2Function"}}};
        checkCdtk2.unitRequired = false;
        checkCdtk2.dataSetName = "rDS";
        checkCdtk2.setup = TrialBalanceReports::SetUpCheck;
        checkCdtk2.headings = TrialBalanceReports::CheckHeadings;

        return std::vector<ReportSpec>{b01tc, b01qt, b04tc, b04tcth, c08, cdtk, b1tk, checkCdtk2};
    }();
    return specs;
}

const ReportSpec* FindReportSpec(const QString& formClass) {
    for (const ReportSpec& spec : ReportSpecs())
        if (formClass.compare(QLatin1String(spec.formClass), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}
