// Every report kind of the program, one record each: the only place where catalogue ids meet report forms.
// The records are kept by family (kinds_<family>.cpp).
#include "kinds.h"

#include <iterator>

StatementName ReportKind::StatementOf(const ReportDataSet& dataSet, const ReportVariant& variant) const {
    for (const StatementOverride& o : variant.statements)
        if (QLatin1String(o.table) == QLatin1String(dataSet.table))
            return o.statement;
    return dataSet.statement;
}

const std::vector<ReportKind>& ReportKinds() {
    static const std::vector<ReportKind> kinds = [] {
        std::vector<ReportKind> all;
        for (auto family : {Kinds::StatementKinds, Kinds::SettlementKinds, Kinds::TrialBalanceKinds,
                            Kinds::NoticeKinds, Kinds::CheckKinds, Kinds::ListingKinds}) {
            std::vector<ReportKind> kinds = family();
            all.insert(all.end(), std::make_move_iterator(kinds.begin()),
                       std::make_move_iterator(kinds.end()));
        }
        return all;
    }();
    return kinds;
}

ReportKindMatch FindReportKind(int rid) {
    for (const ReportKind& kind : ReportKinds())
        for (const ReportVariant& variant : kind.variants)
            for (int id : variant.ids)
                if (id == rid)
                    return {&kind, &variant};
    return {};
}

std::vector<const char*> OutputNeeds(ReportOutput output) {
    if (output == ReportOutput::CrossTab)
        return {"qdKetQUa", "qdDTPS", "qdChiTieu"};
    return {};
}
