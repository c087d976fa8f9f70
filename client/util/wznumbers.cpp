#include "wznumbers.h"

#include "wztext.h"

#include <array>
#include <vector>

namespace {

const std::array<QString, 10> kDigits = {"", "một", "hai", "ba", "bốn", "năm", "sáu", "bảy", "tám", "chín"};
const std::array<QString, 10> kTeens = {"mười",     "mười một", "mười hai", "mười ba",  "mười bốn",
                                        "mười lăm", "mười sáu", "mười bảy", "mười tám", "mười chín"};
const std::array<QString, 4> kScales = {"", " nghìn ", " triệu ", " tỷ "};

constexpr unsigned long long kBillion = 1000000000ULL;
constexpr long long kLargestAmount = 999999999999999999LL;

// A number is read as a trailing part when it continues a larger number after "tỷ": its leading zero
// hundreds are then spoken ("không trăm linh năm").
enum class Reading { Leading, Trailing };

QString trimmed(const QString& text) {
    return TrimText(text);
}

// Words for 1 <= n < 10^12: groups of three digits with their scale words.
QString groupsInWords(unsigned long long n, Reading reading) {
    std::vector<int> groups;
    for (; n > 0; n /= 1000)
        groups.push_back(int(n % 1000));
    const bool trailing = reading == Reading::Trailing;
    QString words;
    for (int index = int(groups.size()) - 1; index >= 0; --index) {
        const int group = groups[size_t(index)];
        if (group == 0)
            continue;
        const bool mostSignificant = index == int(groups.size()) - 1;
        const int hundreds = group / 100;
        const int tens = group % 100;
        if (hundreds >= 1)
            words += kDigits[size_t(hundreds)] + " trăm ";
        else if (!mostSignificant || trailing)
            words += "không trăm ";
        if (tens >= 1 && tens <= 9) {
            if (mostSignificant && hundreds == 0 && !trailing)
                words += kDigits[size_t(tens)] + " ";
            else
                words = trimmed(words) + " linh " + kDigits[size_t(tens)] + " ";
        } else if (tens >= 10 && tens <= 19) {
            words += kTeens[size_t(tens - 10)] + " ";
        } else if (tens >= 20) {
            words += kDigits[size_t(tens / 10)] + " mươi";
            const int units = tens % 10;
            if (units == 1)
                words += " mốt ";
            else if (units == 5)
                words += " lăm ";
            else if (units > 0)
                words += " " + kDigits[size_t(units)] + " ";
        }
        if (index >= 1)
            words = trimmed(words) + kScales[size_t(index)];
    }
    return words;
}

QString magnitudeInWords(unsigned long long n, Reading reading) {
    if (n == 0)
        return reading == Reading::Leading ? "không" : "";
    if (n < 1000 * kBillion)
        return groupsInWords(n, reading);
    // From 10^12 on the count of "tỷ" is itself a number with thousands and millions. When its last three
    // digits are zero the rest is set off by a comma ("một nghìn tỷ, không trăm linh năm triệu").
    const unsigned long long billions = n / kBillion;
    const unsigned long long rest = n % kBillion;
    QString words = trimmed(magnitudeInWords(billions, Reading::Leading)) + " tỷ";
    if (rest == 0)
        return words + " ";
    return words + (billions % 1000 == 0 ? ", " : " ") + groupsInWords(rest, Reading::Trailing);
}

} // namespace

QString NumberInWords(long long n) {
    if (n < 0)
        return "âm " + magnitudeInWords(0ULL - static_cast<unsigned long long>(n), Reading::Leading);
    return magnitudeInWords(static_cast<unsigned long long>(n), Reading::Leading);
}

QString AmountInWords(bool evenEnding, long long amount) {
    if (amount > kLargestAmount || amount < -kLargestAmount)
        return "Số quá lớn";
    const bool even = evenEnding && amount >= 1000 && amount % 1000 == 0;
    return CapitalizeFirst(trimmed(NumberInWords(amount)) + (even ? " đồng chẵn./." : " đồng./."));
}
