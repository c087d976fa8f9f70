#pragma once
#include "bytes.h"
#include "datetime.h"
#include "decimal.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// What a field or a parameter can hold. Int serves int2/int4/int8, Double only float4/float8 columns (money
// is Decimal), Text is UTF-8.
enum class ValueType : std::uint8_t { Null, Bool, Int, Decimal, Double, Text, Date, Timestamp, Bytes };

// One tagged value. Null differs from empty text. Accessors as...() raise DataError on another kind;
// convertTo() changes the kind where that loses nothing.
class Value {
public:
    Value() = default;
    Value(bool v) : v_(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T v) : v_(static_cast<std::int64_t>(v)) {}
    Value(const Decimal& v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(const Date& v) : v_(v) {}
    Value(const Timestamp& v) : v_(v) {}
    Value(Bytes v) : v_(std::move(v)) {}

    ValueType type() const { return static_cast<ValueType>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    bool asBool() const { return get<bool>(ValueType::Bool); }
    std::int64_t asInt() const { return get<std::int64_t>(ValueType::Int); }
    const Decimal& asDecimal() const { return get<Decimal>(ValueType::Decimal); }
    double asDouble() const { return get<double>(ValueType::Double); }
    const std::string& asText() const { return get<std::string>(ValueType::Text); }
    const Date& asDate() const { return get<Date>(ValueType::Date); }
    const Timestamp& asTimestamp() const { return get<Timestamp>(ValueType::Timestamp); }
    const Bytes& asBytes() const { return get<Bytes>(ValueType::Bytes); }

    // Text of any kind: "" for null, "True"/"False", canonical numbers, ISO dates, "\x…" hex for bytes.
    std::string toText() const;
    // The same value as `target`: numbers between each other when exact (2.5 does not become an Int),
    // text parsed in the canonical forms, dates and timestamps either way, anything to text. Null stays
    // null. Raises DataError when the value does not convert.
    Value convertTo(ValueType target) const;

    static const char* typeName(ValueType type);
    const char* typeName() const { return typeName(type()); }

    // Same kind and same content; Decimals compare by value (1.50 == 1.5).
    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    template <typename T> const T& get(ValueType wanted) const {
        if (auto* p = std::get_if<T>(&v_))
            return *p;
        raiseWrongType(wanted);
    }
    [[noreturn]] void raiseWrongType(ValueType wanted) const;

    std::variant<std::monostate, bool, std::int64_t, Decimal, double, std::string, Date, Timestamp, Bytes> v_;
};
