#pragma once

#include "wireop.h"

#include <cstddef>
#include <cstdint>
#include <map>

// How large a frame a peer may send, by operation: one cap for every operation and lower ones for some. A cap
// bounds the frame on the wire and the payload a compressed frame claims alike, so a reader never allocates
// more for a frame than its operation can need.
class FrameLimits {
public:
    FrameLimits() = default;
    explicit FrameLimits(std::size_t all) : all_(all) {}

    FrameLimits& set(WireOp op, std::size_t cap) {
        caps_[op] = cap;
        return *this;
    }
    std::size_t of(WireOp op) const {
        const auto it = caps_.find(op);
        return it == caps_.end() || it->second > all_ ? all_ : it->second;
    }

private:
    std::size_t all_ = SIZE_MAX;
    std::map<WireOp, std::size_t> caps_;
};
