#pragma once
#include <stdexcept>
#include <string>

// Raised when a lookup or a data viewer runs without a data set.
class EInvalidDataset : public std::runtime_error {
public:
    EInvalidDataset() : std::runtime_error("Chưa gán Dataset") {}
};
