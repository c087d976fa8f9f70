/*
 * Pins down an exact decimal type from end to end: reading text, printing it back, the Vietnamese
 * display layout, arithmetic, comparison and conversion to integers and doubles. Most tests run
 * literals through the helper d() and compare the printed strings, because equality ignores the
 * scale and would let a lost trailing zero pass. Bad input and results that do not fit are
 * expected to end in a DataError. The tests share nothing but constants, so their order does not
 * matter.
 */
#include "dataerror.h"
#include "decimal.h"

#include <gtest/gtest.h>

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// The largest magnitude used here: 38 nines still parse, and one more digit in front is refused.
const std::string kNines38(38, '9');

TEST(Decimal, ParsesPostgresTextAndPrintsItBack) {
    struct Case {
        std::string text, canonical;
    };
    // The written scale is kept, so four decimals stay four, while a plus sign, leading zeros,
    // outer blanks and the minus of a zero disappear. In the last case one whole digit leaves room
    // for 37 decimals, so 45 zeros shrink to 37.
    const std::vector<Case> cases = {
        {"-1234.5600", "-1234.5600"},
        {"0", "0"},
        {"+7", "7"},
        {".5", "0.5"},
        {"-0.00", "0.00"},
        {"00012.30", "12.30"},
        {" 42 ", "42"},
        {"0.000000000000000000000000000000000001", "0.000000000000000000000000000000000001"},
        {kNines38, kNines38},
        {"-" + kNines38, "-" + kNines38},
        // Zeros beyond what fits are only padding.
        {"1." + std::string(45, '0'), "1." + std::string(37, '0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.text.c_str()).toString(), c.canonical) << c.text;
}

TEST(Decimal, RefusesWhatIsNotAnExactNumber) {
    for (const char* text :
         {"NaN", "nan", "Infinity", "-Infinity", "", "-", ".", "1.2.3", "1e5", "12a", "1,5"})
        EXPECT_THROW(d(text), DataError) << text;
    EXPECT_THROW(d(("1" + kNines38).c_str()), DataError);
    // The 1 stands in the 39th decimal place; dropping it would change the value, so it is refused
    // where surplus zeros are merely cut.
    EXPECT_THROW(d(("0." + std::string(38, '0') + "1").c_str()), DataError);
    // EXPECT_THROW sees only the type, so the wording, with the rejected text quoted in it, is
    // checked by catching the error.
    try {
        d("NaN");
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "Giá trị \"NaN\" không phải là số hợp lệ");
    }
}

TEST(Decimal, PrintsInTheVietnameseLayout) {
    struct Case {
        const char* value;
        Decimal::DisplayFormat format;
        const char* shown;
    };
    // The format's members are the number of decimals (-1 keeps the value's own), brackets for
    // negatives, and a blank for zero. Rounding comes before grouping and before the sign: 999.995
    // carries over to 1.000,00, and -0.004 becomes a plain 0,00 without brackets.
    const std::vector<Case> cases = {
        {"1234567.89", {}, "1.234.567,89"},
        {"-1234567.89", {}, "-1.234.567,89"},
        {"-1234567.89", {-1, true, false}, "(1.234.567,89)"},
        {"1000", {}, "1.000"},
        {"100", {}, "100"},
        {"0.5", {}, "0,5"},
        {"999.995", {2, false, false}, "1.000,00"},
        {"-0.004", {2, true, false}, "0,00"},
        {"0.00", {-1, false, true}, ""},
        {"12.5", {0, false, false}, "13"},
        {"-12.5", {0, true, false}, "(13)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.value).toDisplay(c.format), c.shown) << c.value;
}

TEST(Decimal, ReadsWhatAUserTypes) {
    EXPECT_EQ(Decimal::parseDisplay("1.234.567,89"), d("1234567.89"));
    EXPECT_EQ(Decimal::parseDisplay("(1.234,5)"), d("-1234.5"));
    EXPECT_EQ(Decimal::parseDisplay("-12,5"), d("-12.5"));
    EXPECT_EQ(Decimal::parseDisplay("1234"), d("1234"));
    EXPECT_EQ(Decimal::parseDisplay(",5"), d("0.5"));
    // A dot counts only between groups of three digits, so "1.5" is an error and not one and a
    // half; brackets and a minus together are refused too.
    for (const char* text : {"1.5", "12.34.567", "1.2345", ".123", "abc", "", "(-5)", "1,2,3"})
        EXPECT_THROW(Decimal::parseDisplay(text), DataError) << text;
}

TEST(Decimal, ComputesExactlyAndRoundsHalfAwayFromZero) {
    EXPECT_EQ((d("1.5") + d("2.25")).toString(), "3.75");
    EXPECT_EQ((d("1.5") - d("2.25")).toString(), "-0.75");
    EXPECT_EQ((d("-1.5") + d("1.5")).toString(), "0.0");
    // The scales add up: 125 times -2 is -250, printed with 2 + 1 = 3 decimals.
    EXPECT_EQ((d("1.25") * d("-0.2")).toString(), "-0.250");
    EXPECT_EQ(d("2.345").round(2).toString(), "2.35");
    EXPECT_EQ(d("-2.345").round(2).toString(), "-2.35");
    EXPECT_EQ(d("2.344").round(2).toString(), "2.34");
    EXPECT_EQ(d("1.5").round(3).toString(), "1.500");

    struct Division {
        const char *dividend, *divisor;
        int scale;
        const char* quotient;
    };
    // The half is judged on the magnitude and the sign put back afterwards: 1 / 8 = 0.125 gives
    // 0.13, and 1 / -8 gives -0.13.
    const std::vector<Division> divisions = {
        {"10", "3", 2, "3.33"},
        {"2", "3", 2, "0.67"},
        {"-2", "3", 2, "-0.67"},
        {"1", "8", 2, "0.13"},
        {"-1", "-8", 2, "0.13"},
        {"1", "-8", 2, "-0.13"},
        {"12345.678", "1000", 1, "12.3"},
        {"12355", "1000", 1, "12.4"},
        {"0.5", "1", 0, "1"},
        {"1", "0.0000000000000000000000000000000000001", 0, "10000000000000000000000000000000000000"},
        // Quotients whose working value outgrows 128 bits on the way.
        {"99000000000000000000000000000000000000", "30000000000000000000000000000000000000", 2, "3.30"},
        {"20000000000000000000000000000000000000", "30000000000000000000000000000000000000", 3, "0.667"},
        {kNines38.c_str(), kNines38.c_str(), 0, "1"},
    };
    for (const auto& c : divisions)
        EXPECT_EQ(d(c.dividend).divide(d(c.divisor), c.scale).toString(), c.quotient)
            << c.dividend << " / " << c.divisor;
    EXPECT_THROW(d("1").divide(d("0.00"), 2), DataError);
}

TEST(Decimal, RaisesInsteadOfOverflowing) {
    Decimal max = d(kNines38.c_str());
    EXPECT_THROW(max + d("1"), DataError);
    EXPECT_THROW(-max - d("1"), DataError);
    EXPECT_THROW(max * d("10"), DataError);
    // One more decimal would make 39 digits.
    EXPECT_THROW(max.round(1), DataError);
    EXPECT_THROW(d("1").divide(d("3"), 39), DataError);
    // The quotient is 10^22, which is 23 digits, and 20 decimals on top would need 43.
    EXPECT_THROW(d("10000000000000000000").divide(d("0.001"), 20), DataError);
    // Only decimals are given up when a product is too long, never whole units.
    EXPECT_EQ((d("1.0000000000000000001") * d("1.0000000000000000001")).toString(),
              "1.0000000000000000002000000000000000000");
    EXPECT_EQ(d("2.5").toInt64(), 3);
    EXPECT_EQ(d("-2.5").toInt64(), -3);
    EXPECT_THROW(d("9223372036854775808").toInt64(), DataError);
}

TEST(Decimal, ComparesByValueWhateverTheScale) {
    EXPECT_EQ(d("1.50"), d("1.5"));
    EXPECT_LT(d("-1"), d("0.5"));
    EXPECT_LT(d("-2"), d("-1.999"));
    // Bringing both sides to five decimals would take the large one past 38 digits, so the
    // comparison has to cope without that.
    EXPECT_GT(d("10000000000000000000000000000000000000"), d("1.00000"));
    EXPECT_LT(d("-10000000000000000000000000000000000000"), d("-1.00000"));
    EXPECT_LT(d("0.00001"), d("10000000000000000000000000000000000000"));
    EXPECT_TRUE(d("0.000").isZero());
    EXPECT_EQ(d("-3.2").sign(), -1);
    // The magnitude of INT64_MIN does not fit an int64, so it cannot be negated in that type on
    // the way.
    EXPECT_EQ(Decimal::fromInt64(INT64_MIN).toString(), "-9223372036854775808");
    EXPECT_DOUBLE_EQ(d("-1234.5").toDouble(), -1234.5);
}

} // namespace
