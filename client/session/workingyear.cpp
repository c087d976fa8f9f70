/*
 * Settles the session's starting year by three tests in order and composes the caption; neither
 * function keeps state.
 */
#include "workingyear.h"

#include "wztext.h"

#include <algorithm>

WorkingYear::Choice WorkingYear::AtStartUp(const std::vector<int>& yearsNewestFirst, int todaysYear,
                                           int sessionYear) {
    if (yearsNewestFirst.empty())
        return {sessionYear, true};
    if (std::find(yearsNewestFirst.begin(), yearsNewestFirst.end(), todaysYear) != yearsNewestFirst.end())
        return {todaysYear, false};
    // The empty list has already returned, so front() exists: years 2023 and 2022 with today in
    // 2024 give 2023.
    return {yearsNewestFirst.front(), false};
}

QString WorkingYear::Caption(const QString& unitName, int year) {
    return QStringLiteral("TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN. ") + UpperText(unitName) +
           QStringLiteral(". NĂM ") + QString::number(year);
}
