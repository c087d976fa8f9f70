/*
 * Pins down how dates, timestamps and typed values are read from text, written back, compared and
 * converted. Parsing is strict: text that does not fit the form throws DataError instead of giving
 * a nearby value. Conversions run as two tables through convertTo, one of results that must match
 * and one of pairs that must throw, so a new rule can be tested by adding a row.
 */
#include "dataerror.h"
#include "value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DateTime, ReadsAndWritesIsoText) {
    EXPECT_EQ(Date::parse("2024-02-29").toIso(), "2024-02-29");
    // The fraction is padded on the right to six digits: .123 becomes 123000 microseconds, and
    // toIso drops the trailing zeros again.
    EXPECT_EQ(Timestamp::parse("2024-01-31 13:45:07.123").microsecond, 123000u);
    EXPECT_EQ(Timestamp::parse("2024-01-31 13:45:07.123").toIso(), "2024-01-31 13:45:07.123");
    EXPECT_EQ(Timestamp::parse("2024-01-31T13:45").toIso(), "2024-01-31 13:45:00");
    // The seventh digit is cut, not rounded: rounding .1234567 would give .123457.
    EXPECT_EQ(Timestamp::parse("2024-01-31 13:45:07.1234567").toIso(), "2024-01-31 13:45:07.123456");
    // An offset is accepted but not applied: the clock time stays as written, with no shift to
    // UTC.
    EXPECT_EQ(Timestamp::parse("2024-01-31 13:45:07+07").toIso(), "2024-01-31 13:45:07");
    EXPECT_EQ(Timestamp::parse("2024-01-31 13:45:07.5-05:30").toIso(), "2024-01-31 13:45:07.5");
    EXPECT_EQ(Timestamp::parse("2024-01-31").toIso(), "2024-01-31 00:00:00");
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-32", "", "2024-01-01x"})
        EXPECT_THROW(Date::parse(bad), DataError) << bad;
    for (const char* bad : {"2024-01-31 24:00:00", "2024-01-31 12:60", "2024-01-31 12:00:00.",
                            "2024-01-31 12", "2024-01-31 12:00:00 +07", "2024-01-31 12:00:00+7"})
        EXPECT_THROW(Timestamp::parse(bad), DataError) << bad;
    EXPECT_THROW(Date::make(2023, 2, 29), DataError);
    EXPECT_LT(Date::make(2023, 12, 31), Date::make(2024, 1, 1));
}

TEST(Value, KnowsItsKindAndRefusesAnother) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value(5).type(), ValueType::Int);
    EXPECT_EQ(Value(std::int64_t{5}).type(), ValueType::Int);
    // A string literal would convert to bool sooner than to std::string under C++ overload rules,
    // so this guards against text silently becoming a Bool.
    EXPECT_EQ(Value("x").type(), ValueType::Text);
    EXPECT_EQ(Value(true).type(), ValueType::Bool);
    EXPECT_EQ(Value(Decimal::parse("1.5")).typeName(), std::string("numeric"));
    EXPECT_THROW(Value("12").asInt(), DataError);
    EXPECT_THROW(Value().asText(), DataError);
    // Null and empty text are different things.
    EXPECT_NE(Value(), Value(""));
    // Trailing zeros do not count in a decimal comparison, but the kind does: Int 1 and Decimal 1
    // differ.
    EXPECT_EQ(Value(Decimal::parse("1.50")), Value(Decimal::parse("1.5")));
    EXPECT_NE(Value(1), Value(Decimal::fromInt64(1)));
}

TEST(Value, ConvertsWhereNothingIsLost) {
    struct Case {
        Value from;
        ValueType to;
        Value expected;
    };
    // Null converts to null. The double 0.1 must become the decimal 0.1, not its long binary
    // expansion, and 1e20 lies beyond the 64-bit integer range. Decimal to text keeps the scale,
    // so -0.50 does not shrink to -0.5.
    const std::vector<Case> cases = {
        {Value(), ValueType::Int, Value()},
        {Value(42), ValueType::Decimal, Value(Decimal::fromInt64(42))},
        {Value(Decimal::parse("42.000")), ValueType::Int, Value(42)},
        {Value("-17"), ValueType::Int, Value(-17)},
        {Value("1234.50"), ValueType::Decimal, Value(Decimal::parse("1234.5"))},
        {Value(0.1), ValueType::Decimal, Value(Decimal::parse("0.1"))},
        {Value(1e20), ValueType::Decimal, Value(Decimal::parse("100000000000000000000"))},
        {Value(Decimal::parse("2.5")), ValueType::Double, Value(2.5)},
        {Value("true"), ValueType::Bool, Value(true)},
        {Value("F"), ValueType::Bool, Value(false)},
        {Value(0), ValueType::Bool, Value(false)},
        {Value("2024-05-06"), ValueType::Date, Value(Date::make(2024, 5, 6))},
        {Value(Timestamp::parse("2024-05-06 10:00")), ValueType::Date, Value(Date::make(2024, 5, 6))},
        {Value(Date::make(2024, 5, 6)), ValueType::Timestamp, Value(Timestamp::parse("2024-05-06 00:00"))},
        {Value(Decimal::parse("-0.50")), ValueType::Text, Value("-0.50")},
        {Value(true), ValueType::Text, Value("True")},
        {Value(Bytes{0x00, 0xAB}), ValueType::Text, Value("\\x00ab")},
        {Value("Hà Nội"), ValueType::Bytes, Value(Bytes{'H', 0xC3, 0xA0, ' ', 'N', 0xE1, 0xBB, 0x99, 'i'})},
    };
    // Equality includes the kind, so a result of the right amount but the wrong type fails too.
    for (const auto& c : cases)
        EXPECT_EQ(c.from.convertTo(c.to), c.expected) << c.from.toText() << " -> " << Value::typeName(c.to);

    // 42.000 passes above as an integer because its fraction is zero; 2.5 would lose its half and
    // is refused.
    const std::vector<std::pair<Value, ValueType>> refused = {
        {Value(Decimal::parse("2.5")), ValueType::Int},
        {Value("12abc"), ValueType::Int},
        {Value("1,5"), ValueType::Decimal},
        {Value(2.5), ValueType::Int},
        {Value("maybe"), ValueType::Bool},
        {Value(std::nan("")), ValueType::Decimal},
        {Value("31/12/2024"), ValueType::Date},
        {Value(5), ValueType::Date},
    };
    for (const auto& [from, to] : refused)
        EXPECT_THROW(from.convertTo(to), DataError) << from.toText();
}

} // namespace
