#pragma once
#include <stdexcept>

// A failure of the treasury XML export; what() is a Vietnamese text (UTF-8) fit to show the user.
class TreasuryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
