#include "reportspec.h"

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

        // Trial-balance reports.
        ReportSpec cdtk{"TCDTKForm", {{"pdKetQua", "qCDTKFunction"}}};
        cdtk.quarterEnabled = true;
        cdtk.dataSetName = "rDS";
        cdtk.hooks = TrialBalanceReports::CdtkHooks();
        ReportSpec b1tk{"TB1TKForm", {{"pKetQua", "qB1TKFunction"}, {"Tmp", "qB1TKRows"}, {"qTong", "qB1TKTotals"}}};
        b1tk.quarterEnabled = true;
        b1tk.unitRequired = false;
        b1tk.accountBox = true;
        b1tk.hooks = TrialBalanceReports::B1tkHooks();
        ReportSpec checkCdtk2{"TCHECK_CDTK2FORM", {{"pdKetQua", "qCheckCDTK2Function"}}};
        checkCdtk2.unitRequired = false;
        checkCdtk2.dataSetName = "rDS";
        checkCdtk2.hooks = TrialBalanceReports::CheckHooks();

        return std::vector<ReportSpec>{b01tc, b01qt, cdtk, b1tk, checkCdtk2};
    }();
    return specs;
}

const ReportSpec* FindReportSpec(const QString& formClass) {
    for (const ReportSpec& spec : ReportSpecs())
        if (formClass.compare(QLatin1String(spec.formClass), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}
