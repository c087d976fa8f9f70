/*
 * Converts calendar dates and wall-clock timestamps to and from ISO text, checking ranges on the
 * way in. Parsing works through small readers that share one position in the text: each consumes
 * what it recognises and advances, and the public parsers turn a failed read into a DataError
 * quoting the whole input. Both parse paths go through the same date reader, so a date is checked
 * alike with or without a time. Output is built from zero-padded digit groups and can be parsed
 * again.
 */
#include "datetime.h"

#include "dataerror.h"

namespace {

[[noreturn]] void raiseBadDate(std::string_view text) {
    throw DataError("Giá trị \"" + std::string(text) + "\" không phải là ngày giờ hợp lệ");
}

// Reads exactly `width` digits at `pos`; false when they are not there.
bool readDigits(std::string_view s, std::size_t& pos, std::size_t width, int& out) {
    if (pos + width > s.size())
        return false;
    int v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += width;
    return true;
}

// Consumes the character only when it matches, which lets callers use it both for required
// separators and to probe for optional ones.
bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c)
        return false;
    ++pos;
    return true;
}

// The `||` chain runs left to right, so y, m and d are all set before isValid looks at them. On
// failure `pos` may already have moved past part of the date; callers raise rather than retry.
bool readDate(std::string_view s, std::size_t& pos, Date& out) {
    int y, m, d;
    if (!readDigits(s, pos, 4, y) || !expect(s, pos, '-') || !readDigits(s, pos, 2, m) ||
        !expect(s, pos, '-') || !readDigits(s, pos, 2, d) || !Date::isValid(y, m, d))
        return false;
    out = Date{static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
    return true;
}

// Accepts nothing, "Z", "+07", "+0700" or "+07:00", and only if the text ends there. The offset is
// checked for shape and then discarded; the time is not shifted.
bool readZone(std::string_view s, std::size_t pos) {
    if (pos == s.size())
        return true;
    if (s[pos] == 'Z' || s[pos] == 'z')
        return pos + 1 == s.size();
    if (s[pos] != '+' && s[pos] != '-')
        return false;
    ++pos;
    int hours, minutes;
    if (!readDigits(s, pos, 2, hours))
        return false;
    if (pos == s.size())
        return true;
    // The result is ignored on purpose of form: the colon is optional, but two minute digits must
    // follow either way, so "+07:" fails.
    expect(s, pos, ':');
    return readDigits(s, pos, 2, minutes) && pos == s.size();
}

} // namespace

int Date::daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an impossible month makes isValid refuse every day in it, and keeps the table
    // index in range.
    if (month < 1 || month > 12)
        return 0;
    // Century years are leap only when divisible by 400: 2000 has 29 days in February, 1900 has
    // 28.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool Date::isValid(int year, int month, int day) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= daysInMonth(year, month);
}

Date Date::make(int year, int month, int day) {
    if (!isValid(year, month, day))
        throw DataError("Ngày " + std::to_string(day) + "/" + std::to_string(month) + "/" +
                        std::to_string(year) + " không hợp lệ");
    return Date{static_cast<std::int16_t>(year), static_cast<std::uint8_t>(month),
                static_cast<std::uint8_t>(day)};
}

Date Date::parse(std::string_view text) {
    Date d;
    std::size_t pos = 0;
    // The whole text must be the date; surrounding spaces or a time part raise.
    if (!readDate(text, pos, d) || pos != text.size())
        raiseBadDate(text);
    return d;
}

namespace {

// Fills the buffer from the right, so short values get leading zeros: 7 at width 2 gives "07".
// Width must not exceed the buffer's 8; digits beyond the width would be lost.
void appendDigits(std::string& out, int value, int width) {
    char buffer[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buffer[i] = static_cast<char>('0' + value % 10);
    out.append(buffer, static_cast<std::size_t>(width));
}

} // namespace

std::string Date::toIso() const {
    std::string out;
    out.reserve(10);
    appendDigits(out, year, 4);
    out += '-';
    appendDigits(out, month, 2);
    out += '-';
    appendDigits(out, day, 2);
    return out;
}

Timestamp Timestamp::make(const Date& date, int hour, int minute, int second, int microsecond) {
    // The date is checked again because its fields are public and may have been set without
    // Date::make. Second 60 is refused.
    if (!Date::isValid(date.year, date.month, date.day) || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || microsecond < 0 || microsecond > 999999)
        throw DataError("Thời điểm " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + " ngày " + date.toIso() + " không hợp lệ");
    return Timestamp{date, static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                     static_cast<std::uint8_t>(second), static_cast<std::uint32_t>(microsecond)};
}

Timestamp Timestamp::parse(std::string_view text) {
    Timestamp t;
    std::size_t pos = 0;
    if (!readDate(text, pos, t.date))
        raiseBadDate(text);
    // A date alone means midnight, from the zero defaults of the time fields.
    if (pos == text.size())
        return t;
    if (text[pos] != ' ' && text[pos] != 'T')
        raiseBadDate(text);
    ++pos;
    // Seconds and fraction are optional in the text, hence their zero start; hour and minute are
    // always read before use.
    int h, m, s = 0, micro = 0;
    if (!readDigits(text, pos, 2, h) || !expect(text, pos, ':') || !readDigits(text, pos, 2, m))
        raiseBadDate(text);
    if (expect(text, pos, ':')) {
        if (!readDigits(text, pos, 2, s))
            raiseBadDate(text);
        if (expect(text, pos, '.')) {
            int digits = 0;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                // Digits past the sixth are counted but dropped, so the fraction is cut, not
                // rounded: ".1234567" gives 123456.
                if (digits < 6)
                    micro = micro * 10 + (text[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0)
                raiseBadDate(text);
            // Scales a short fraction to microseconds: ".5" leaves micro at 5 after one digit, and
            // five more steps make it 500000.
            for (; digits < 6; ++digits)
                micro *= 10;
        }
    }
    if (h > 23 || m > 59 || s > 59 || !readZone(text, pos))
        raiseBadDate(text);
    t.hour = static_cast<std::uint8_t>(h);
    t.minute = static_cast<std::uint8_t>(m);
    t.second = static_cast<std::uint8_t>(s);
    t.microsecond = static_cast<std::uint32_t>(micro);
    return t;
}

std::string Timestamp::toIso() const {
    std::string out = date.toIso();
    out += ' ';
    appendDigits(out, hour, 2);
    out += ':';
    appendDigits(out, minute, 2);
    out += ':';
    appendDigits(out, second, 2);
    if (microsecond != 0) {
        out += '.';
        appendDigits(out, static_cast<int>(microsecond), 6);
        // Stops at a nonzero digit, which exists because microsecond is not 0: 500000 prints as
        // ".5".
        while (out.back() == '0')
            out.pop_back();
    }
    return out;
}
