#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

// Exact decimal number for money and PostgreSQL numeric: a signed coefficient of at most 38 digits and a
// scale (digits after the point) of 0..38. Arithmetic never loses a digit silently: a result that does not
// fit raises DataError, division and rounding take an explicit scale and round half away from zero.
// 1.50 and 1.5 compare equal; the scale is kept for printing.
class Decimal {
public:
    __extension__ typedef __int128 Coefficient;
    static constexpr int kMaxScale = 38;
    static constexpr int kMaxDigits = 38;

    struct DisplayFormat {
        int decimals = -1;                  // digits after the comma; -1 keeps the value's own scale
        bool negativeInParentheses = false; // "(1.234,50)" instead of "-1.234,50"
        bool zeroAsEmpty = false;           // zero prints as ""
    };

    Decimal() = default;
    Decimal(Coefficient coefficient, int scale);
    static Decimal fromInt64(std::int64_t value) { return Decimal(value, 0); }
    // PostgreSQL numeric text: "-1234.5600", "+7", ".5". NaN, infinities and anything else raise DataError.
    static Decimal parse(std::string_view text);
    // What a user types in the Vietnamese layout: "1.234.567,89", "-12,5", "(1.234,5)"; the dots must
    // group by three.
    static Decimal parseDisplay(std::string_view text);

    // Canonical text with the value's scale, as PostgreSQL prints numeric: "-1234.5600".
    std::string toString() const;
    // Vietnamese layout: "." between thousands, "," before decimals.
    std::string toDisplay(const DisplayFormat& format) const;
    std::string toDisplay() const { return toDisplay(DisplayFormat{}); }

    Coefficient coefficient() const;
    int scale() const { return scale_; }
    bool isZero() const { return lo_ == 0 && hi_ == 0; }
    bool isNegative() const { return hi_ < 0; }
    int sign() const { return isNegative() ? -1 : (isZero() ? 0 : 1); }

    // The value with exactly `scale` digits after the point, half away from zero when digits are dropped.
    Decimal round(int scale) const;
    Decimal abs() const { return isNegative() ? -*this : *this; }
    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    // Exact: the result's scale is the sum of both scales (rounded to kMaxScale when larger).
    Decimal operator*(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    // this / divisor rounded half away from zero to `scale` digits; a zero divisor raises.
    Decimal divide(const Decimal& divisor, int scale) const;

    // Rounded half away from zero to a whole number; raises when it does not fit.
    std::int64_t toInt64() const;
    double toDouble() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return compare(a, b) <=> 0;
    }

private:
    static int compare(const Decimal& a, const Decimal& b);
    void setCoefficient(Coefficient c);

    // Stored as two halves so that the type needs 8-byte alignment only: a Value stays small.
    std::uint64_t lo_ = 0;
    std::int64_t hi_ = 0;
    std::int8_t scale_ = 0;
};
