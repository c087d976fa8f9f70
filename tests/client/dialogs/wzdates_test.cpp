/*
 * Checks small functions for dates, version texts and choosing between two values, by comparing
 * their results for fixed inputs. No application object or window is needed.
 */
#include "qtprinters.h"
#include "wzdates.h"
#include "wzutility.h"
#include "wzversion.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WzDates, LeapYearsAndMonthLengths) {
    // 2000 is divisible by 400 and so a leap year; 1900 is divisible by 100 but not by 400 and is
    // not.
    EXPECT_TRUE(LeapYearOf(2000));
    EXPECT_TRUE(LeapYearOf(2024));
    EXPECT_FALSE(LeapYearOf(1900));
    EXPECT_FALSE(LeapYearOf(2023));
    EXPECT_EQ(MonthDaysOf(2024, 2), 29);
    EXPECT_EQ(MonthDaysOf(2023, 2), 28);
    EXPECT_EQ(MonthDaysOf(1900, 2), 28);
    EXPECT_EQ(MonthDaysOf(2023, 4), 30);
    EXPECT_EQ(MonthDaysOf(2023, 12), 31);
    // Months outside 1 to 12 give 0 days.
    EXPECT_EQ(MonthDaysOf(2023, 0), 0);
    EXPECT_EQ(MonthDaysOf(2023, 13), 0);
    EXPECT_EQ(YearOfDate(QDate(2024, 12, 31)), 2024);
    EXPECT_EQ(YearOfDate(QDateTime(QDate(2025, 1, 1), QTime(0, 0))), 2025);
}

// The expected value is 1 when a is newer, -1 when b is, and 0 when they are equal.
struct VersionCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(WzVersion, ComparesPartByPart) {
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text. Missing
    // parts count as 0, which makes 1.0.0 equal to 1.0.0.0.
    const std::vector<VersionCase> cases = {
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.0.0", "1.0.0.0", 0},
        {"2", "1.9.9.9", 1},
        {"4.0.1.12", "4.0.1.12", 0},
        {"4.0.1.12", "4.0.1.13", -1},
        // A part that is not a number: the texts decide.
        {"1.0.a", "1.0.0", 1},
        {"1.0.0", "1.0.a", -1},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(WzVersion, SplitsIntoFourParts) {
    const std::array<QString, 4> parts = SplitVersion("1.2");
    EXPECT_EQ(parts[0], "1");
    EXPECT_EQ(parts[1], "2");
    EXPECT_EQ(parts[2], "0");
    EXPECT_EQ(parts[3], "0");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(GetExeVersion()).hasMatch())
        << GetExeVersion().toStdString();
}

TEST(WzUtility, IIfPicksByCondition) {
    EXPECT_EQ(IIf(true, QString("có"), "không"), "có");
    EXPECT_EQ(IIf(false, QString("có"), "không"), "không");
    // The type is named because the literals are plain ints.
    EXPECT_EQ(IIf<long long>(false, 1, 2), 2);
}

} // namespace
