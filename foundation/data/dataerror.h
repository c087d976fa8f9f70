#pragma once
#include <stdexcept>
#include <string>

// The one error of the data layer: bad input, misuse of a memory table, malformed bytes. what() is a
// Vietnamese text meant for the user.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
};
