#pragma once
#include <cstdint>
#include <vector>

// Raw bytes as the codec, the server messages and bytea values carry them.
using Bytes = std::vector<std::uint8_t>;
