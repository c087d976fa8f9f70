/*
 * Builds each frame in the shared payload buffer, whose first 16 bytes stay reserved so that the
 * codec can write the header in place. discard() restores that state after each frame, and
 * pending() relies on it when it subtracts the header size.
 */
#include "replystream.h"

ReplyStream::ReplyStream(const FrameCodec& codec, WireOp op, std::uint64_t requestId, Buffers& buffers,
                         Sender sender, bool compress)
    : codec_(codec), op_(op), requestId_(requestId), buffers_(buffers), sender_(std::move(sender)),
      compress_(compress) {
    discard();
}

void ReplyStream::discard() {
    static const std::uint8_t room[FrameCodec::kHeaderSize] = {};
    buffers_.payload.clear();
    buffers_.payload.writeRaw(room, sizeof room);
}

bool ReplyStream::flushIfFull() {
    if (failed_ || pending() < kFrameSize)
        return false;
    send(FrameFlag::More);
    started_ = true;
    discard();
    return true;
}

void ReplyStream::fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    discard();
}

void ReplyStream::finish() {
    // A handler may write on after fail(), so the buffer is emptied again before the message goes
    // in.
    if (failed_) {
        discard();
        buffers_.payload.writeRaw(error_.data(), error_.size());
        send(FrameFlag::Error);
    } else {
        send(0);
    }
    discard();
}

void ReplyStream::send(std::uint16_t flags) {
    sender_(codec_.seal(buffers_.payload.span(), op_, flags, requestId_, buffers_.packed, compress_));
}
