/*
 * Runs the start-up choice of working year, the report caption and the session timer's decision as
 * plain function calls, without a window, clock or database. The choice and the timer are
 * table-driven: a row holds the inputs, the expected result and a label printed on failure, so a
 * new rule is covered by a new row.
 */
#include "sessiontimeout.h"
#include "workingyear.h"

#include <gtest/gtest.h>

namespace {

struct YearCase {
    const char* what;
    std::vector<int> yearsNewestFirst;
    WorkingYear::Choice expected;
};

TEST(WorkingYear, StartUpChoice) {
    const int today = 2026;
    // The flag is true only for the empty list. Otherwise a year from the list is taken: today's
    // if it is there, else the first one, so {2025, 2023} gives 2025.
    const std::vector<YearCase> cases = {
        {"today's year is held", {2027, 2026, 2025}, {2026, false}},
        {"only older years: the newest", {2025, 2023}, {2025, false}},
        {"a later year only", {2028}, {2028, false}},
        {"no year: offer the first, keep the session's", {}, {2026, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkingYear::AtStartUp(c.yearsNewestFirst, today, 2026), c.expected) << c.what;
}

TEST(WorkingYear, CaptionCarriesTheUnitInCapitals) {
    EXPECT_EQ(WorkingYear::Caption("Sở Giáo dục và Đào tạo tỉnh Mẫu", 2025),
              "TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN. SỞ GIÁO DỤC VÀ ĐÀO TẠO TỈNH MẪU. NĂM 2025");
}

struct TimeoutCase {
    const char* what;
    bool developer;
    int timeout;
    bool loggedOn;
    double elapsed;
    bool modal;
    SessionTimeout::Action expected;
};

TEST(SessionTimeout, WhenTheTimerActs) {
    using A = SessionTimeout::Action;
    // Limit and elapsed time are both in minutes. With a limit of 30, 29.5 does nothing and 31
    // warns if a dialog is open, while 35.5 ends the session despite the dialog, in line with the
    // five minutes the warning text announces.
    const std::vector<TimeoutCase> cases = {
        {"developer mode", true, 30, true, 100, false, A::None},
        {"no limit", false, 0, true, 100, false, A::None},
        {"negative limit", false, -5, true, 100, false, A::None},
        {"nobody logged on", false, 30, false, 100, false, A::None},
        {"within the limit", false, 30, true, 29.5, true, A::None},
        {"just past, a dialog open", false, 30, true, 31, true, A::Warn},
        {"just past, no dialog", false, 30, true, 31, false, A::End},
        {"past the grace minutes, a dialog open", false, 30, true, 35.5, true, A::End},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionTimeout::Decide(c.developer, c.timeout, c.loggedOn, c.elapsed, c.modal), c.expected)
            << c.what;
    EXPECT_EQ(SessionTimeout::EndText(30), "Bạn đã sử dụng  quá 30 phút.");
    EXPECT_EQ(SessionTimeout::WarningText(30),
              "Bạn đã sử dụng  quá 30 phút, 5 phút nữa phần mềm sẽ thoát ra");
}

} // namespace
