/*
 * Turns a typed value into display text or into another value type. Converting to text goes
 * through the same rendering that is used for display, and error messages quote that rendering
 * too. Other conversions dispatch first on the target type and then on the type held, and a pair
 * with no rule raises DataError instead of yielding a default. Nothing here changes the value it
 * is called on; each conversion returns a value.
 */
#include "value.h"

#include "dataerror.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The shortest form that reads back as the same double, which may use an exponent: 1e22 gives
// "1e+22". to_chars writes no terminating zero, so the end comes from result.ptr.
std::string doubleText(double v) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Shortest text that reads back as the same double, without an exponent, so that Decimal can read it.
std::string fixedDoubleText(double v) {
    // Without an exponent the largest doubles need 309 digits and the smallest over 320 places
    // after the point, so a buffer the size of doubleText's would not do.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Two lowercase digits per byte, high half first: bytes 1f a0 become \x1fa0, and no bytes give
// just \x.
std::string hexText(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

// Changes ASCII letters only and leaves the bytes of accented UTF-8 letters alone, which is enough
// to compare with the boolean words in convertTo.
std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

const char* Value::typeName(ValueType type) {
    switch (type) {
    case ValueType::Null:
        return "null";
    case ValueType::Bool:
        return "boolean";
    case ValueType::Int:
        return "integer";
    case ValueType::Decimal:
        return "numeric";
    case ValueType::Double:
        return "double";
    case ValueType::Text:
        return "text";
    case ValueType::Date:
        return "date";
    case ValueType::Timestamp:
        return "timestamp";
    case ValueType::Bytes:
        return "bytea";
    }
    return "?";
}

// Always throws; the message names the type held first, then the one wanted.
void Value::raiseWrongType(ValueType wanted) const {
    throw DataError(std::string("Giá trị kiểu ") + typeName() + " không dùng được như kiểu " +
                    typeName(wanted));
}

// Null and an empty text both come out as "", so callers that must tell them apart have to check
// the type.
std::string Value::toText() const {
    switch (type()) {
    case ValueType::Null:
        return {};
    case ValueType::Bool:
        return asBool() ? "True" : "False";
    case ValueType::Int:
        return std::to_string(asInt());
    case ValueType::Decimal:
        return asDecimal().toString();
    case ValueType::Double:
        return doubleText(asDouble());
    case ValueType::Text:
        return asText();
    case ValueType::Date:
        return asDate().toIso();
    case ValueType::Timestamp:
        return asTimestamp().toIso();
    case ValueType::Bytes:
        return hexText(asBytes());
    }
    return {};
}

// A null stays null whatever the target, so the cases below never see one.
Value Value::convertTo(ValueType target) const {
    ValueType from = type();
    if (from == target || from == ValueType::Null)
        return *this;
    // Declared to return Value only so that each case can write "return fail()"; it always throws.
    auto fail = [&]() -> Value {
        throw DataError("Không chuyển được giá trị \"" + toText() + "\" sang kiểu " + typeName(target));
    };
    switch (target) {
    case ValueType::Null:
        return Value();
    case ValueType::Text:
        return Value(toText());
    case ValueType::Bool:
        if (from == ValueType::Int)
            return Value(asInt() != 0);
        if (from == ValueType::Text) {
            // Accepts "True" and "False" as toText writes them; surrounding spaces or other words
            // fail.
            std::string t = upper(asText());
            if (t == "TRUE" || t == "T" || t == "1")
                return Value(true);
            if (t == "FALSE" || t == "F" || t == "0")
                return Value(false);
        }
        return fail();
    case ValueType::Int:
        if (from == ValueType::Bool)
            return Value(std::int64_t{asBool() ? 1 : 0});
        if (from == ValueType::Decimal) {
            // Only whole numbers pass: 2.5 rounds to a different value and fails rather than
            // losing its fraction.
            if (asDecimal().round(0) != asDecimal())
                return fail();
            return Value(asDecimal().toInt64());
        }
        if (from == ValueType::Double) {
            double d = asDouble();
            // NaN fails the first test because it is unequal to itself, infinity the second. The
            // limit lies below the int64 maximum of about 9.22e18, so the cast stays defined.
            if (std::trunc(d) != d || std::abs(d) > 9.0e18)
                return fail();
            return Value(static_cast<std::int64_t>(d));
        }
        if (from == ValueType::Text) {
            const std::string& t = asText();
            std::int64_t v = 0;
            auto result = std::from_chars(t.data(), t.data() + t.size(), v);
            // The whole text must be used: "12a" parses as 12 but stops early and fails, as do "",
            // "+5" and numbers out of range.
            if (result.ec != std::errc() || result.ptr != t.data() + t.size())
                return fail();
            return Value(v);
        }
        return fail();
    case ValueType::Decimal:
        if (from == ValueType::Int)
            return Value(Decimal::fromInt64(asInt()));
        if (from == ValueType::Double) {
            if (!std::isfinite(asDouble()))
                return fail();
            return Value(Decimal::parse(fixedDoubleText(asDouble())));
        }
        if (from == ValueType::Text)
            return Value(Decimal::parse(asText()));
        return fail();
    case ValueType::Double:
        if (from == ValueType::Int)
            return Value(static_cast<double>(asInt()));
        if (from == ValueType::Decimal)
            return Value(asDecimal().toDouble());
        if (from == ValueType::Text) {
            const std::string& t = asText();
            double v = 0;
            auto result = std::from_chars(t.data(), t.data() + t.size(), v);
            if (result.ec != std::errc() || result.ptr != t.data() + t.size())
                return fail();
            return Value(v);
        }
        return fail();
    case ValueType::Date:
        if (from == ValueType::Timestamp)
            return Value(asTimestamp().date);
        if (from == ValueType::Text)
            return Value(Date::parse(asText()));
        return fail();
    case ValueType::Timestamp:
        if (from == ValueType::Date)
            return Value(Timestamp{asDate()});
        if (from == ValueType::Text)
            return Value(Timestamp::parse(asText()));
        return fail();
    case ValueType::Bytes:
        // Copies the characters as they stand and does not decode hexText's form: the text \x41
        // becomes four bytes.
        if (from == ValueType::Text)
            return Value(Bytes(asText().begin(), asText().end()));
        return fail();
    }
    return fail();
}
