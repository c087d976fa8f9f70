#pragma once
#include <exception>

// A silent stop of the user's action: a check has already told the user what is wrong, so the handler that
// ends the action shows nothing more.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};
