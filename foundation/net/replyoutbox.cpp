/*
 * Keeps one stream of bytes in three places, oldest first: the piece in head_, the strings in
 * memory_, then the file. push() adds at the tail and front() refills head_ once it is used up,
 * from memory before the file, so the order of writing holds. waiting_ counts all three, and the
 * file's share is the distance between its two offsets.
 */
#include "replyoutbox.h"

#include "wireerror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// What the file gives back at a time: a frame or so.
constexpr std::size_t kFilePiece = 256 * 1024;

WireError spoolFailed(const std::string& what, int error) {
    return WireError(WireError::Kind::Disconnected,
                     "Không ghi được kết quả chờ gửi vào " + what + " (" + std::strerror(error) + ").");
}

// A file nobody can open by name: gone when its descriptor closes.
int unnamedFile(const std::string& folder) {
    // O_TMPFILE takes the folder itself as its path. The three errors below are how a kernel or
    // file system without it answers; another error, such as a full disk, goes to the caller.
    const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return file;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/zared4-reply-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

} // namespace

ReplyOutbox::ReplyOutbox(std::string folder, std::size_t memoryCap)
    : folder_(std::move(folder)), memoryCap_(memoryCap) {}

ReplyOutbox::~ReplyOutbox() {
    closeFile();
}

void ReplyOutbox::push(std::string_view bytes) {
    if (bytes.empty())
        return;
    // Once bytes wait in the file, later ones go after them.
    if (file_ < 0 && inMemory() + bytes.size() <= memoryCap_)
        memory_.emplace_back(bytes);
    else
        append(bytes);
    waiting_ += bytes.size();
}

void ReplyOutbox::append(std::string_view bytes) {
    if (file_ < 0) {
        if (folder_.empty())
            folder_ = std::filesystem::temp_directory_path().string();
        file_ = unnamedFile(folder_);
        if (file_ < 0)
            throw spoolFailed(folder_, errno);
        fileRead_ = fileEnd_ = 0;
    }
    // pwrite() may take less than asked, so the rest is written from where it stopped.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written =
            ::pwrite(file_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(fileEnd_ + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw spoolFailed(folder_, written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    // Moved only once every byte is in: a write that fails halfway leaves the offsets and waiting_
    // as they were.
    fileEnd_ += bytes.size();
}

std::string_view ReplyOutbox::front() {
    if (headSent_ == head_.size()) {
        head_.clear();
        headSent_ = 0;
        if (!memory_.empty()) {
            head_ = std::move(memory_.front());
            memory_.pop_front();
        } else if (file_ >= 0 && fileRead_ < fileEnd_) {
            // With 600 KiB in the file, three calls bring 256, 256 and 88 KiB.
            head_.resize(std::min(kFilePiece, fileEnd_ - fileRead_));
            for (std::size_t done = 0; done < head_.size();) {
                const ssize_t got = ::pread(file_, head_.data() + done, head_.size() - done,
                                            static_cast<off_t>(fileRead_ + done));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    throw spoolFailed(folder_, got < 0 ? errno : EIO);
                done += static_cast<std::size_t>(got);
            }
            // From here the piece counts as in memory, since inMemory() subtracts only what is
            // still unread in the file.
            fileRead_ += head_.size();
            if (fileRead_ == fileEnd_)
                closeFile(); // what it held is in head_ now
        }
    }
    return std::string_view(head_).substr(headSent_);
}

// count must not exceed what front() returned, or both counters go wrong.
void ReplyOutbox::pop(std::size_t count) {
    headSent_ += count;
    waiting_ -= count;
}

void ReplyOutbox::clear() {
    head_.clear();
    headSent_ = 0;
    memory_.clear();
    closeFile();
    waiting_ = 0;
}

// With file_ back at -1, push() may use memory again.
void ReplyOutbox::closeFile() {
    if (file_ >= 0)
        ::close(file_);
    file_ = -1;
    fileRead_ = fileEnd_ = 0;
}
