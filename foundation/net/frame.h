#pragma once

#include "wireop.h"

#include <cstdint>
#include <string>
#include <utility>

namespace FrameFlag {
// Set by the codec on the wire only: decoded frames carry their payload uncompressed and never this bit.
inline constexpr std::uint16_t Compressed = 0x0001;
// The reply reports a failure; its payload is the UTF-8 message.
inline constexpr std::uint16_t Error = 0x0002;
// A reply frame that further frames of the same request go on from: a long reply travels in pieces of bounded
// size, which the reader takes one after the other (the last one lacks this bit).
inline constexpr std::uint16_t More = 0x0004;
inline constexpr std::uint16_t Known = Compressed | Error | More;
} // namespace FrameFlag

// One request or reply. The payload is opaque bytes to the wire; the request id pairs a reply with its
// request.
struct Frame {
    WireOp op = WireOp::Ping;
    std::uint16_t flags = 0;
    std::uint64_t requestId = 0;
    std::string payload;

    bool isError() const { return (flags & FrameFlag::Error) != 0; }
    bool hasMore() const { return (flags & FrameFlag::More) != 0; }

    static Frame reply(const Frame& request, std::string payload) {
        return Frame{request.op, 0, request.requestId, std::move(payload)};
    }

    static Frame errorReply(const Frame& request, std::string message) {
        return Frame{request.op, FrameFlag::Error, request.requestId, std::move(message)};
    }
};
