#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The bytes of replies that a peer has not taken yet, in the order they were written. Up to `memoryCap` bytes
// wait in memory, the rest in an unnamed file in `folder` that vanishes with the outbox (and with the
// process, however it ends): a reader who takes nothing costs the server disk space, not memory, and no
// thread waits for him. Raises WireError(Disconnected) when the file cannot be written (a full disk): the
// reply is lost. Not thread-safe: the one thread serving the connection uses it.
class ReplyOutbox {
public:
    // `folder` empty: the system's temporary folder.
    ReplyOutbox(std::string folder, std::size_t memoryCap);
    ~ReplyOutbox();
    ReplyOutbox(const ReplyOutbox&) = delete;
    ReplyOutbox& operator=(const ReplyOutbox&) = delete;

    void push(std::string_view bytes);
    bool empty() const { return waiting_ == 0; }
    // Bytes waiting, and how many of them are in memory.
    std::size_t size() const { return waiting_; }
    std::size_t inMemory() const { return waiting_ - (fileEnd_ - fileRead_); }
    // The bytes to send next: the oldest that wait, as many as come in one piece. The same bytes come again
    // until pop() takes them; the view lasts until pop() or clear().
    std::string_view front();
    // The first `count` bytes of front() have gone.
    void pop(std::size_t count);
    // Forgets everything that waits.
    void clear();

private:
    void append(std::string_view bytes);
    void closeFile();

    std::string folder_;
    std::size_t memoryCap_;
    std::size_t waiting_ = 0;
    std::string head_; // the piece being sent, from headSent_ on
    std::size_t headSent_ = 0;
    std::deque<std::string> memory_;
    int file_ = -1; // what follows memory_, from fileRead_ to fileEnd_
    std::size_t fileRead_ = 0;
    std::size_t fileEnd_ = 0;
};
