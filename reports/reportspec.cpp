#include "reportspec.h"

const std::vector<ReportSpec>& ReportSpecs() {
    static const std::vector<ReportSpec> specs = [] {
        ReportSpec b01tc{"TB01TCFORM",
                         {{"pdKetQua", "select * from kveth.pb01tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)"},
                          {"qdKetQUa", "select tmpb01tc1.* from tmpb01tc1 order by ma_ct"}}};
        b01tc.unitNamesUpper = true;

        ReportSpec b01qt{"TB01QTFORM",
                         {{"pdKetQua", "select * from kveth.pb01qt(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)"},
                          {"qdKetQUa", "select tmpb01qt1.*, LOAI||KHOAN AS LOAI_KHOAN from tmpb01qt1 order by ma_ct, "
                                       "LOAI, KHOAN"},
                          // The column order is the function's: it numbers them in ord.
                          {"qdDTPS", "select * from tmplkps order by ord"},
                          {"qdChiTieu", "SELECT ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet\n"
                                        "     , SUM(CASE WHEN khoan = '000' THEN tien ELSE CAST(0 AS numeric(18, 0)) END) AS tien\n"
                                        "FROM tmpb01qt1\n"
                                        "GROUP BY ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet\n"
                                        "ORDER BY 1"}}};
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
