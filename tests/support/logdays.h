#pragma once
#include <ctime>
#include <string>

// The day `days` days before today as the daily log's file names write it ("yyyy_mm_dd").
inline std::string LogDayBefore(int days) {
    std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    day.tm_mday -= days;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[16];
    std::strftime(text, sizeof text, "%Y_%m_%d", &day);
    return text;
}
