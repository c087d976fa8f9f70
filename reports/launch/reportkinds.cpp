// Every report kind of the program, one record each: the only place where catalogue ids meet report forms.
// The records are kept by family (kinds_<family>.cpp).
#include "reportkinds.h"

#include "kinds.h"

#include <iterator>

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
