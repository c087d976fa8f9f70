#pragma once

#include "bytewriter.h"
#include "framecodec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The reply to one request as its handler writes it. The handler appends the payload to out(); at each point
// where a reader may take what came so far on its own (between rows, say) it calls flushIfFull(), which sends
// the bytes written as one frame once they reach kFrameSize; finish() sends the rest as the last frame. So a
// reply of any length costs the server a frame or two of memory. A reply may end as an error instead (fail()),
// and a reader then drops whatever frames came before it. One handler writes one reply, on one thread.
class ReplyStream {
public:
    static constexpr std::size_t kFrameSize = 256 * 1024;

    // The buffers a serving thread keeps between frames and requests, so that no reply grows memory anew.
    struct Buffers {
        ByteWriter payload;
        std::vector<char> packed;
    };
    // Sends one sealed frame's bytes to the peer; raises when it cannot (the connection is then lost).
    using Sender = std::function<void(std::string_view bytes)>;

    ReplyStream(const FrameCodec& codec, WireOp op, std::uint64_t requestId, Buffers& buffers, Sender sender,
                bool compress);
    ReplyStream(const ReplyStream&) = delete;
    ReplyStream& operator=(const ReplyStream&) = delete;

    // The payload of the frame being filled (only what follows the frame header).
    ByteWriter& out() { return buffers_.payload; }
    std::size_t pending() const { return buffers_.payload.size() - FrameCodec::kHeaderSize; }
    // Sends what was written as one frame, followed by more, when it has reached kFrameSize; true when it did.
    bool flushIfFull();
    // Frames of this reply have gone: it can no longer be taken back or run again.
    bool started() const { return started_; }
    // Forgets what was written and not sent (a request about to be run again from the start).
    void discard();
    // The reply is an error with this message in place of whatever was written and not sent.
    void fail(std::string message);
    bool failed() const { return failed_; }
    // Sends the last frame: the rest of the payload, or the error. Called once, by the server.
    void finish();
    // Something the reply keeps until its peer has taken it whole or the connection closed, however long
    // after the handler that is (a place a quota gave the request).
    void holdUntilTaken(std::shared_ptr<void> holder) { held_ = std::move(holder); }
    std::shared_ptr<void> takeHeld() { return std::move(held_); }

private:
    void send(std::uint16_t flags);

    const FrameCodec& codec_;
    WireOp op_;
    std::uint64_t requestId_;
    Buffers& buffers_;
    Sender sender_;
    bool compress_;
    bool started_ = false;
    bool failed_ = false;
    std::string error_;
    std::shared_ptr<void> held_;
};
