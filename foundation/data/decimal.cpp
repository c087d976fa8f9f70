/*
 * Exact decimal arithmetic on a signed 128-bit coefficient and a count of decimals, so 12.50 is
 * 1250 with scale 2. Operations split a value into sign and unsigned magnitude, work on the
 * magnitude, and pass the result to make, which enforces the 38-digit limit and puts the sign
 * back. Rounding is half away from zero throughout. Results that do not fit raise DataError
 * instead of wrapping. Two text forms are handled: a plain one with a decimal point, and a display
 * one with dots between thousands and a decimal comma.
 */
#include "decimal.h"

#include "dataerror.h"

#include <array>
#include <charconv>
#include <string>

namespace {

// Unsigned 128 bits hold up to about 3.4 * 10^38. That leaves room for the sum of two magnitudes
// within the limit, or for doubling a remainder, before the result is checked.
__extension__ typedef unsigned __int128 Magnitude;

constexpr std::array<Magnitude, 39> makePowersOfTen() {
    std::array<Magnitude, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
// Holds 10^0 to 10^38, so an exponent must be at most 38 before it is used as an index; 10^39
// would not fit the type.
constexpr auto kPow10 = makePowersOfTen();
constexpr Magnitude kLimit = kPow10[Decimal::kMaxDigits] - 1;

[[noreturn]] void raiseOverflow() {
    throw DataError("Số vượt quá giới hạn 38 chữ số");
}

[[noreturn]] void raiseNotANumber(std::string_view text) {
    throw DataError("Giá trị \"" + std::string(text) + "\" không phải là số hợp lệ");
}

// Must run before a scale is narrowed to the stored 8-bit field or used to work out a power of
// ten.
void checkScale(int scale) {
    if (scale < 0 || scale > Decimal::kMaxScale)
        throw DataError("Số chữ số thập phân phải từ 0 đến 38");
}

// Negates in unsigned arithmetic, because the lowest signed 128-bit value has no positive
// counterpart and negating it directly would overflow.
Magnitude magnitudeOf(Decimal::Coefficient c) {
    return c < 0 ? Magnitude(0) - static_cast<Magnitude>(c) : static_cast<Magnitude>(c);
}

// The limit is checked before the cast to signed, so the conversion and the negation cannot
// overflow. A negative zero comes out as plain zero.
Decimal make(bool negative, Magnitude magnitude, int scale) {
    if (magnitude > kLimit)
        raiseOverflow();
    auto c = static_cast<Decimal::Coefficient>(magnitude);
    return Decimal(negative ? -c : c, scale);
}

// magnitude / 10^digits, half away from zero.
Magnitude dropDigits(Magnitude magnitude, int digits) {
    if (digits > Decimal::kMaxDigits)
        return 0; // every magnitude here is below half of 10^39
    Magnitude divisor = kPow10[digits];
    Magnitude q = magnitude / divisor, r = magnitude % divisor;
    // The remainder is below 10^38, so doubling it fits. Dropping one digit from 125 gives q = 12
    // and r = 5; 10 >= 10 rounds up to 13.
    return r * 2 >= divisor ? q + 1 : q;
}

// Returns false when the product exceeds 128 bits. True does not mean it is within 38 digits;
// callers building a Decimal leave that check to make.
bool scaleUp(Magnitude magnitude, int digits, Magnitude& out) {
    if (digits > Decimal::kMaxDigits)
        return magnitude == 0 ? (out = 0, true) : false;
    return !__builtin_mul_overflow(magnitude, kPow10[digits], &out);
}

std::string digitsOf(Magnitude m) {
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // 128-bit division is slow; amounts almost always fit 64 bits.
    while (m > UINT64_MAX) {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    auto small = static_cast<std::uint64_t>(m);
    // Runs at least once so that zero prints as "0".
    do {
        *--p = static_cast<char>('0' + small % 10);
        small /= 10;
    } while (small != 0);
    return std::string(p, end);
}

// A result with more than 38 digits or too many decimals loses its last decimals (rounded), never whole
// units.
Decimal fitted(bool negative, Magnitude magnitude, int scale) {
    int drop = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
    while (true) {
        // Rounds from the original magnitude on each pass; rounding an already rounded value could
        // push a half up twice.
        Magnitude m = dropDigits(magnitude, drop);
        if (m <= kLimit)
            return make(negative, m, scale - drop);
        // No decimals are left to give up, and dropping more would change the whole units.
        if (drop >= scale)
            raiseOverflow();
        ++drop;
    }
}

// floor(10 * remainder / divisor) and the new remainder, without overflowing: remainder < divisor <= kLimit.
int nextQuotientDigit(Magnitude& remainder, Magnitude divisor) {
    Magnitude accumulated = 0;
    int digit = 0;
    for (int i = 0; i < 10; ++i) {
        accumulated += remainder;
        if (accumulated >= divisor) {
            accumulated -= divisor;
            ++digit;
        }
    }
    remainder = accumulated;
    return digit;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

Decimal::Decimal(Coefficient coefficient, int scale) {
    checkScale(scale);
    if (magnitudeOf(coefficient) > kLimit)
        raiseOverflow();
    setCoefficient(coefficient);
    scale_ = static_cast<std::int8_t>(scale);
}

Decimal::Coefficient Decimal::coefficient() const {
    auto bits = (static_cast<Magnitude>(static_cast<std::uint64_t>(hi_)) << 64) | lo_;
    return static_cast<Coefficient>(bits);
}

// Splits the two's complement bits into two 64-bit halves; coefficient() joins them again, so both
// must use the same layout.
void Decimal::setCoefficient(Coefficient c) {
    auto bits = static_cast<Magnitude>(c);
    lo_ = static_cast<std::uint64_t>(bits);
    hi_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 64));
}

// Accepts an optional sign, digits and one decimal point; ".5" and "5." pass, a lone "." or sign
// does not. The decimals as written set the scale, so "1.50" keeps scale 2. Nonzero decimals
// beyond the limits raise rather than being rounded.
Decimal Decimal::parse(std::string_view text) {
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    if (whole.empty() && fraction.empty())
        raiseNotANumber(text);
    for (char c : whole)
        if (!isDigit(c))
            raiseNotANumber(text);
    for (char c : fraction)
        if (!isDigit(c))
            raiseNotANumber(text);

    // Leading zeros must not count towards the digit limit. One digit is kept, so "000" becomes
    // "0".
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    // Counts digits from the first nonzero one. For "0.005" the whole part counts 0 and two of
    // three decimals are leading zeros, giving 1. It reads `fraction` by reference, so the loop
    // below sees the count shrink as zeros go.
    auto significant = [&] {
        std::size_t n = (whole == "0" ? 0 : whole.size()) + fraction.size();
        if (whole.empty() || whole == "0") {
            std::size_t zeros = 0;
            while (zeros < fraction.size() && fraction[zeros] == '0')
                ++zeros;
            n -= zeros;
        }
        return n;
    };
    // Trailing zeros of the decimals may go when they alone make the text too long.
    while (!fraction.empty() && fraction.back() == '0' &&
           (fraction.size() > static_cast<std::size_t>(kMaxScale) ||
            significant() > static_cast<std::size_t>(kMaxDigits)))
        fraction.remove_suffix(1);
    if (fraction.size() > static_cast<std::size_t>(kMaxScale) ||
        significant() > static_cast<std::size_t>(kMaxDigits))
        raiseOverflow();

    // At most 38 significant digits remain, so the accumulation cannot overflow.
    Magnitude m = 0;
    for (char c : whole)
        m = m * 10 + static_cast<unsigned>(c - '0');
    for (char c : fraction)
        m = m * 10 + static_cast<unsigned>(c - '0');
    return make(negative, m, static_cast<int>(fraction.size()));
}

// Rewrites the display form as plain text and lets parse do the conversion and limit checks:
// "(1.234,50)" becomes "-1234.50". Grouping dots are optional, but once used they must be placed
// correctly.
Decimal Decimal::parseDisplay(std::string_view text) {
    std::string_view s = trimmed(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trimmed(s.substr(1, s.size() - 2));
    }
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        // Parentheses already mean negative, so a sign inside them is rejected.
        if (negative)
            raiseNotANumber(text);
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::size_t comma = s.find(',');
    std::string_view whole = s.substr(0, comma);
    std::string_view fraction = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);

    std::string canonical = negative ? "-" : "";
    std::size_t groupLength = 0;
    bool grouped = false;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        char c = whole[i];
        if (c == '.') {
            // The group before the first dot may have 1 to 3 digits, each later one exactly 3.
            // "1234.567" fails here with a first group of 4.
            bool firstGroupOk = grouped || (groupLength >= 1 && groupLength <= 3);
            bool laterGroupOk = !grouped || groupLength == 3;
            if (!firstGroupOk || !laterGroupOk)
                raiseNotANumber(text);
            grouped = true;
            groupLength = 0;
            continue;
        }
        if (!isDigit(c))
            raiseNotANumber(text);
        canonical += c;
        ++groupLength;
    }
    // The last group has no dot after it and needs its own check: "1.23" fails here, so a decimal
    // point typed by mistake is not read as 123.
    if (grouped && groupLength != 3)
        raiseNotANumber(text);
    if (comma != std::string_view::npos) {
        if (fraction.find_first_not_of("0123456789") != std::string_view::npos)
            raiseNotANumber(text);
        canonical += '.';
        canonical += fraction;
    }
    if (whole.empty() && fraction.empty())
        raiseNotANumber(text);
    return parse(canonical);
}

std::string Decimal::toString() const {
    std::string digits = digitsOf(magnitudeOf(coefficient()));
    // Pads so that at least one digit stands before the point: coefficient 5 with scale 2 becomes
    // "005", then "0.05".
    if (digits.size() <= static_cast<std::size_t>(scale_))
        digits.insert(0, static_cast<std::size_t>(scale_) + 1 - digits.size(), '0');
    if (scale_ > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
    return isNegative() ? "-" + digits : digits;
}

std::string Decimal::toDisplay(const DisplayFormat& format) const {
    // Rounding comes before the zero and sign tests, so -0.004 shown with 2 decimals counts as
    // zero and carries no minus. Negative `decimals` keeps the value's own scale.
    Decimal value = format.decimals >= 0 ? round(format.decimals) : *this;
    if (value.isZero() && format.zeroAsEmpty)
        return {};
    std::string digits = digitsOf(magnitudeOf(value.coefficient()));
    auto scale = static_cast<std::size_t>(value.scale_);
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    // A view into `digits`, which must not change from here on.
    std::string_view whole(digits.data(), digits.size() - scale);

    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 4);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: in 1234567 before
        // indexes 1 and 4, giving 1.234.567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += '.';
        out += whole[i];
    }
    if (scale > 0) {
        out += ',';
        out.append(digits, whole.size(), scale);
    }
    if (!value.isNegative())
        return out;
    return format.negativeInParentheses ? "(" + out + ")" : "-" + out;
}

// Fewer decimals round half away from zero, so 2.5 becomes 3 and -2.5 becomes -3. More decimals
// keep the value but append zeros, which can pass 38 digits and raise.
Decimal Decimal::round(int scale) const {
    checkScale(scale);
    if (scale == scale_)
        return *this;
    Magnitude m = magnitudeOf(coefficient());
    if (scale < scale_)
        return make(isNegative(), dropDigits(m, scale_ - scale), scale);
    Magnitude up;
    if (!scaleUp(m, scale - scale_, up))
        raiseOverflow();
    return make(isNegative(), up, scale);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    // The limit is symmetric around zero, so the negated coefficient is valid without another
    // check.
    d.setCoefficient(-coefficient());
    return d;
}

Decimal Decimal::operator+(const Decimal& other) const {
    // Both operands move to the larger scale so their magnitudes line up; raising a scale can
    // itself overflow and raise.
    int scale = std::max<int>(scale_, other.scale_);
    Magnitude a = magnitudeOf(round(scale).coefficient());
    Magnitude b = magnitudeOf(other.round(scale).coefficient());
    if (isNegative() == other.isNegative())
        return make(isNegative(), a + b, scale);
    // With opposite signs the smaller magnitude is subtracted from the larger, whose sign wins.
    // 1.5 + -2.25 gives a = 150 and b = 225, so 75 with the second sign: -0.75.
    if (a >= b)
        return make(isNegative(), a - b, scale);
    return make(other.isNegative(), b - a, scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
    return *this + (-other);
}

Decimal Decimal::operator*(const Decimal& other) const {
    Magnitude product;
    if (__builtin_mul_overflow(magnitudeOf(coefficient()), magnitudeOf(other.coefficient()), &product))
        raiseOverflow();
    // Scales add up under multiplication: 1.25 * 0.5 is 125 * 5 = 625 at scale 3, or 0.625. fitted
    // then trims decimals if the result is too long.
    return fitted(isNegative() != other.isNegative(), product, scale_ + other.scale_);
}

// Computes the quotient to exactly `scale` decimals. 2 / 3 at scale 2 has shift 2: 200 / 3 is 66
// remainder 2, and the final rounding makes it 0.67.
Decimal Decimal::divide(const Decimal& divisor, int scale) const {
    checkScale(scale);
    if (divisor.isZero())
        throw DataError("Lỗi chia cho số 0");
    bool negative = isNegative() != divisor.isNegative();
    Magnitude n = magnitudeOf(coefficient());
    Magnitude d = magnitudeOf(divisor.coefficient());
    // value = n / d * 10^(divisor.scale - scale_); the result coefficient is that times 10^scale.
    int shift = scale + divisor.scale_ - scale_;
    // Cutting n / d to an integer first does not disturb the rounding, since the discarded part is
    // too small to reach the half. 10.00 / 4 at scale 0 has shift -2: 1000 / 4 = 250, and dropping
    // two digits gives 3.
    if (shift < 0)
        return make(negative, dropDigits(n / d, -shift), scale);

    Magnitude q, r;
    Magnitude scaled;
    if (scaleUp(n, shift, scaled)) {
        q = scaled / d;
        r = scaled % d;
    } else {
        // When n * 10^shift does not fit, long division produces one decimal digit per step and
        // keeps the remainder exact.
        q = n / d;
        r = n % d;
        for (int i = 0; i < shift; ++i) {
            // Checked before the multiplication: up to kLimit / 10, another digit, even a 9, still
            // stays within kLimit.
            if (q > kLimit / 10)
                raiseOverflow();
            q = q * 10 + static_cast<unsigned>(nextQuotientDigit(r, d));
        }
    }
    if (r * 2 >= d)
        ++q;
    return make(negative, q, scale);
}

std::int64_t Decimal::toInt64() const {
    // Rounds first, so the range test applies to the integer actually returned.
    Coefficient c = round(0).coefficient();
    if (c > INT64_MAX || c < INT64_MIN)
        raiseOverflow();
    return static_cast<std::int64_t>(c);
}

// Goes through the text so that from_chars picks the nearest double in one rounding; dividing a
// converted coefficient by a power of ten could round more than once.
double Decimal::toDouble() const {
    std::string text = toString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Compares by value, not by representation: 1.5 and 1.50 become 150 and 150 and are equal.
// Different signs settle the order without any scaling.
int Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a.sign() != b.sign())
        return a.sign() < b.sign() ? -1 : 1;
    if (a.isZero())
        return 0;
    Magnitude ma = magnitudeOf(a.coefficient()), mb = magnitudeOf(b.coefficient());
    // A magnitude that overflows when scaled up is larger than any other magnitude at that scale.
    int magnitudeOrder = 0;
    // Only the operand with fewer decimals is scaled up, so no digits are lost in the comparison.
    if (a.scale_ < b.scale_) {
        Magnitude up;
        magnitudeOrder = !scaleUp(ma, b.scale_ - a.scale_, up) ? 1 : (up < mb ? -1 : (up > mb ? 1 : 0));
    } else {
        Magnitude up;
        magnitudeOrder = !scaleUp(mb, a.scale_ - b.scale_, up) ? -1 : (ma < up ? -1 : (ma > up ? 1 : 0));
    }
    // Among negatives the larger magnitude is the smaller number, so the order flips.
    return a.isNegative() ? -magnitudeOrder : magnitudeOrder;
}
