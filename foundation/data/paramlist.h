#pragma once
#include "value.h"

#include <string>
#include <string_view>
#include <vector>

// How a parameter is used; the server binds only Unknown, Input and InputOutput.
enum class ParamDirection : std::uint8_t { Unknown = 0, Input = 1, Output = 2, InputOutput = 3, Result = 4 };

// One statement parameter. dataType is the kind the value is sent as; it follows the last non-null value set
// and stays Null (unknown) until one is.
struct Param {
    std::string name;
    ParamDirection direction = ParamDirection::Unknown;
    ValueType dataType = ValueType::Null;
    Value value;

    void setValue(Value v);
    void clear() { value = Value(); }
    bool isNull() const { return value.isNull(); }
    bool isBound() const {
        return direction != ParamDirection::Output && direction != ParamDirection::Result;
    }
    friend bool operator==(const Param&, const Param&) = default;
};

// A statement's parameters in order; names are matched regardless of ASCII case.
class ParamList {
public:
    ParamList() = default;
    // Parameters of these names, without values, in this order.
    explicit ParamList(const std::vector<std::string>& names);

    std::size_t size() const { return params_.size(); }
    bool empty() const { return params_.empty(); }
    Param& operator[](std::size_t i) { return params_[i]; }
    const Param& operator[](std::size_t i) const { return params_[i]; }
    auto begin() { return params_.begin(); }
    auto end() { return params_.end(); }
    auto begin() const { return params_.begin(); }
    auto end() const { return params_.end(); }

    Param* find(std::string_view name);
    const Param* find(std::string_view name) const;
    // Raises DataError when there is no such parameter.
    Param& byName(std::string_view name);
    const Param& byName(std::string_view name) const;
    // Adds a parameter, or returns the one of that name.
    Param& add(std::string_view name);
    // Copies value and type of every same-named parameter of `from`; the list's own structure stays.
    void assignValues(const ParamList& from);
    void clear() { params_.clear(); }

    friend bool operator==(const ParamList&, const ParamList&) = default;

private:
    std::vector<Param> params_;
};
