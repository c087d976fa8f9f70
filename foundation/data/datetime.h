#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

// A calendar date (years 1..9999) as PostgreSQL's date holds it; text form ISO "yyyy-mm-dd".
struct Date {
    std::int16_t year = 1;
    std::uint8_t month = 1;
    std::uint8_t day = 1;

    static bool isValid(int year, int month, int day);
    static int daysInMonth(int year, int month);
    // Raises DataError for an invalid date.
    static Date make(int year, int month, int day);
    // "yyyy-mm-dd"; raises DataError otherwise.
    static Date parse(std::string_view text);
    std::string toIso() const;

    friend auto operator<=>(const Date&, const Date&) = default;
};

// Date and time of day to the microsecond, as PostgreSQL's timestamp holds it.
struct Timestamp {
    Date date;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint32_t microsecond = 0;

    // Raises DataError for an invalid date or time.
    static Timestamp make(const Date& date, int hour, int minute, int second, int microsecond = 0);
    // "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.ffffff]]" (or "T" between). A trailing zone offset ("+07",
    // "+07:00", "Z") is read and dropped: the server's sessions run in the installation's zone, so the wall
    // time is what the user sees.
    static Timestamp parse(std::string_view text);
    // "yyyy-mm-dd hh:mm:ss", with ".f…" only when there are microseconds (trailing zeros dropped).
    std::string toIso() const;

    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};
