/*
 * Keeps the funding sources of each group as one text of delimited codes, and builds, searches and
 * joins such texts. Token() defines the form of an entry, and both the search and the rebuilding
 * go through it.
 */
#include "fundingsourcegroups.h"

#include "wztext.h"

// Rows stand in display order, not by group number: the fourth row is group 5 and group 4 comes
// last. Look a group up by its number, not its position.
const std::array<FundingSourceGroups::Row, FundingSourceGroups::kGroupCount>& FundingSourceGroups::Rows() {
    static const std::array<Row, kGroupCount> rows = {{
        {1, "Ngân sách cấp bằng dự toán", "mNSDT", "Button1", "Chọn nguồn ngân sách cấp bằng dự toán"},
        {2, "Ngân sách cấp bằng lệnh chi", "mNSLC", "Button2", "Chọn nguồn ngân sách cấp bằng lệnh chi"},
        {3, "Tài trợ", "mTaiTro", "Button3", "Chọn nguồn tài trợ"},
        {5, "Phí lệ phí phải ghi thu, ghi chi", "mPhi1", "Button4",
         "Chọn nguồn phí lệ phí phải ghi thu, ghi chi"},
        {6, "Phí lệ phí không phải ghi thu, ghi chi", "mPhi2", "Button5",
         "Chọn nguồn phí lệ phí không phải ghi thu, ghi chi"},
        {4, "Khác", "mKhac", "Button6", "Chọn nguồn khác"},
    }};
    return rows;
}

// The marks on both sides keep codes apart: "1" becomes "+1;", which is not found inside "+12;".
QString FundingSourceGroups::Token(const QString& code) {
    return QLatin1Char('+') + TrimText(code) + QLatin1Char(';');
}

bool FundingSourceGroups::Holds(const QString& groupText, const QString& code) {
    return groupText.contains(Token(code));
}

// Texts are indexed by group number minus one, unlike Rows(). With group 2, the texts at 0 and
// from 2 onwards are joined.
QString FundingSourceGroups::OtherGroupsText(const std::array<QString, kGroupCount>& texts, int group) {
    QString used;
    for (int g = 1; g <= kGroupCount; ++g)
        if (g != group)
            used += texts[static_cast<std::size_t>(g - 1)];
    return used;
}

QString FundingSourceGroups::Rebuild(const std::vector<Pick>& list) {
    QString text;
    // A ticked row that is not a detail row is left out. Ticked detail codes 01 and 02 give
    // "+01;+02;"; no picks give an empty text.
    for (const Pick& pick : list)
        if (pick.ticked && pick.detail)
            text += Token(pick.code);
    return text;
}
