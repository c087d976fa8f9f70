#include "reportspec.h"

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
        return std::vector<ReportSpec>{b01tc, b01qt};
    }();
    return specs;
}

const ReportSpec* FindReportSpec(const QString& formClass) {
    for (const ReportSpec& spec : ReportSpecs())
        if (formClass.compare(QLatin1String(spec.formClass), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}
