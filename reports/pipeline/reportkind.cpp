/*
 * Resolves a variant's statement by table name and names the tables an output needs.
 */
#include "reportkind.h"

StatementName ReportKind::StatementOf(const ReportDataSet& dataSet, const ReportVariant& variant) const {
    // Names are compared as text, not by pointer; the first match wins.
    for (const StatementOverride& o : variant.statements)
        if (QLatin1String(o.table) == QLatin1String(dataSet.table))
            return o.statement;
    return dataSet.statement;
}

std::vector<const char*> OutputNeeds(ReportOutput output) {
    if (output == ReportOutput::CrossTab)
        return {"qdKetQUa", "qdDTPS", "qdChiTieu"};
    return {};
}
