#pragma once
#include <QDate>
#include <QDateTime>

int YearOfDate(const QDateTime& moment);
int YearOfDate(const QDate& date);
// Divisible by 4 and either not by 100 or by 400.
bool LeapYearOf(int year);
// Days of the month (1 to 12); 0 for a month outside that range.
int MonthDaysOf(int year, int month);
