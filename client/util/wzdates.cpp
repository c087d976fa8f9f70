/*
 * Gives years, leap years and month lengths; an invalid date has year 0.
 */
#include "wzdates.h"

#include <array>

int YearOfDate(const QDateTime& moment) {
    return moment.date().year();
}

int YearOfDate(const QDate& date) {
    return date.year();
}

bool LeapYearOf(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthDaysOf(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // February has 29 days in 2000 but 28 in 1900.
    return month == 2 && LeapYearOf(year) ? 29 : kDays[size_t(month - 1)];
}
