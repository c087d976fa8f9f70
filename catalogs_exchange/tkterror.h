#pragma once
#include <stdexcept>
#include <string>

// A failure of the TKT offline-file pieces; what() is a Vietnamese text (UTF-8) fit to show the user.
class TktError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
