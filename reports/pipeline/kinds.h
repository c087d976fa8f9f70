#pragma once
#include "reportkind.h"

#include <initializer_list>
#include <vector>

// The report kinds by family, one table each in its own file (kinds_<family>.cpp), and the parts the
// families share. ReportKinds() puts the tables together; a catalogue id belongs to one record only.
namespace Kinds {

inline std::vector<Heading> join(std::initializer_list<std::vector<Heading>> parts) {
    std::vector<Heading> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The skeleton's headings; the financial statements also print the unit names in upper case, others the
// chapter and the level lines of the working unit.
inline const std::vector<Heading> kVariableHeadings = {{"VCHUONG", HeadingText::ChapterCode, true},
                                                       {"VMA_NS", HeadingText::BudgetUserCode, true},
                                                       {"VTEN_CQ2", HeadingText::Ten2, true}};
inline const std::vector<Heading> kBoxHeadings = {{"txtTITLE", HeadingText::Title},
                                                  {"txtTHOIGIAN", HeadingText::Period},
                                                  {"txtDOITUONG", HeadingText::Object}};
inline const std::vector<Heading> kSkeletonHeadings = join({kBoxHeadings, kVariableHeadings});
inline const std::vector<Heading> kLevelHeadings = {{"txtCHUONG", HeadingText::ChapterLine},
                                                    {"txtTEN_CAP1", HeadingText::LevelLine1},
                                                    {"txtTEN_TG1", HeadingText::LevelLine2},
                                                    {"txtTEN_TG2", HeadingText::LevelLine3}};

inline const SecondCodeBox kFeeItemBox{SecondCatalogue::FeeItems, "Phí, lệ phí", "Chọn phí, lệ phí",
                                       "Phí, lệ phí: "};
inline SecondCodeBox otherSourceBox(const char* caption) {
    return {SecondCatalogue::OtherSources, "Nguồn khác", caption, "Nguồn kinh phí khác: "};
}

// The financial statements, their supplementary information and notes documents.
std::vector<ReportKind> StatementKinds();
// The settlement reports: B01/BCQT, the parts of the B01.x reports, F01-01, B01.3, B06 and B07.
std::vector<ReportKind> SettlementKinds();
// The trial balances and their check.
std::vector<ReportKind> TrialBalanceKinds();
// The approval notices.
std::vector<ReportKind> NoticeKinds();
// The checks and the reconciliation of internal transactions.
std::vector<ReportKind> CheckKinds();
// The per-unit listings of the settlement reports, the item listing and the part-I/part-II comparisons.
std::vector<ReportKind> ListingKinds();

} // namespace Kinds
