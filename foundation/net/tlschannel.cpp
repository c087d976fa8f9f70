/*
 * Carries codec frames over a TLS connection on a non-blocking socket. A connection is opened or
 * accepted, must complete its handshake with the pre-shared key, and then moves frames either by
 * calls that wait until a deadline or by calls that take what is possible now. Both ways go
 * through drive(), which runs one OpenSSL call, waits if allowed and turns failures into
 * WireError. The socket callbacks leave the cause of a failure in the channel's state, where
 * drive() finds it. After a failure the channel is marked broken and refuses further transfers.
 */
#include "tlschannel.h"

#include "wireerror.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket BIO of our own so that writes use MSG_NOSIGNAL: a peer that went away must give an error, not a
// SIGPIPE that ends the whole program.
TlsChannel::SocketState& stateOf(BIO* bio) {
    return *static_cast<TlsChannel::SocketState*>(BIO_get_data(bio));
}

// The retry flag is what makes SSL_get_error() answer WANT_WRITE for a full socket. Without it
// OpenSSL would take the 0 for a failed connection, so a real error leaves the flag unset and its
// errno in the state.
int bioWrite(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t sent = ::send(stateOf(bio).socket, data, size, MSG_NOSIGNAL);
        if (sent >= 0) {
            *written = static_cast<std::size_t>(sent);
            return 1;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_write(bio);
        else
            stateOf(bio).lastErrno = errno;
        return 0;
    }
}

int bioRead(BIO* bio, char* data, std::size_t size, std::size_t* received) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t got = ::recv(stateOf(bio).socket, data, size, 0);
        if (got > 0) {
            *received = static_cast<std::size_t>(got);
            return 1;
        }
        if (got == 0) {
            // Remembered because OpenSSL's own error code does not plainly tell a peer that hung
            // up from other failures.
            stateOf(bio).peerClosed = true;
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_read(bio);
        else
            stateOf(bio).lastErrno = errno;
        return 0;
    }
}

long bioControl(BIO* bio, int command, long, void*) {
    switch (command) {
    // OpenSSL flushes during the handshake and takes 0 for a failure. Nothing is held back here,
    // so success is the answer.
    case BIO_CTRL_FLUSH:
        return 1;
    // BIO_eof() lands here, which lets OpenSSL tell the end of the stream from a failed read.
    case BIO_CTRL_EOF:
        return stateOf(bio).peerClosed ? 1 : 0;
    default:
        return 0;
    }
}

BIO_METHOD* socketBioMethod() {
    // Made once for the whole process and kept until it ends. If making it throws, the static
    // stays unset and the next call tries again.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* created = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zared4 socket");
        if (!created || BIO_meth_set_write_ex(created, bioWrite) != 1 ||
            BIO_meth_set_read_ex(created, bioRead) != 1 || BIO_meth_set_ctrl(created, bioControl) != 1)
            throw std::runtime_error("TLS: BIO_meth_new");
        return created;
    }();
    return method;
}

std::string openSslReason() {
    // Peeked, not taken: handshakeFailure() reads the same entry for its own choice before asking
    // for this text. drive() empties the queue afterwards.
    const unsigned long code = ERR_peek_last_error();
    if (code == 0)
        return {};
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : std::to_string(ERR_GET_REASON(code));
}

WireError timedOut() {
    return WireError(WireError::Kind::Timeout, "Hết thời gian chờ.");
}

constexpr const char* kHandshakeFailed = "Bắt tay TLS không thành công: ";

WireError wrongKey() {
    return WireError(WireError::Kind::WrongKey, std::string(kHandshakeFailed) + "khóa kết nối không khớp.");
}

// Why a handshake failed, so the log tells a guesser from a scanner, a slow peer and one that left.
WireError handshakeFailure(int sslError, const TlsChannel::SocketState& state) {
    // Tested first, since a connection cut short may also come with an SSL_ERROR_SSL that says
    // nothing about the key.
    if (state.peerClosed || sslError != SSL_ERROR_SSL)
        return WireError(WireError::Kind::Disconnected,
                         std::string(kHandshakeFailed) + "máy bên kia đã ngắt kết nối.");
    // The reasons listed come from bytes that are not TLS or not a version both sides speak. What
    // remains is put down to the key.
    switch (ERR_GET_REASON(ERR_peek_last_error())) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_HTTPS_PROXY_REQUEST:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_UNEXPECTED_MESSAGE:
    case SSL_R_UNEXPECTED_RECORD:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        return WireError(WireError::Kind::Protocol,
                         std::string(kHandshakeFailed) +
                             "máy bên kia không dùng giao thức TLS của chương trình (" + openSslReason() +
                             ").");
    default:
        return wrongKey();
    }
}

WireError brokenBy(int error) {
    return WireError(WireError::Kind::Disconnected,
                     "Kết nối bị ngắt (" + std::string(std::strerror(error)) + ").");
}

void setNonBlockingNoDelay(int socket) {
    const int flags = ::fcntl(socket, F_GETFL, 0);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    // Small frames go out at once instead of waiting for earlier data to be acknowledged.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Rounded up, so that 0.4 ms left gives 1 and not the 0 that callers take for an expired deadline.
// The cap of one hour keeps the value within an int; callers loop, so a longer wait simply goes
// on.
int remainingMilliseconds(Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > 3600000 ? 3600000 : static_cast<int>(left.count());
}

// Waits for a non-blocking connect to finish; returns 0 or the errno of the failure.
int finishConnect(int socket, Deadline deadline) {
    pollfd entry{socket, POLLOUT, 0};
    for (;;) {
        const int wait = remainingMilliseconds(deadline);
        if (wait == 0)
            throw timedOut();
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        // The wait ran out, perhaps only at the one-hour cap: the top of the loop decides whether
        // the deadline has passed.
        if (ready == 0)
            continue;
        // Being writable says only that the attempt is over; SO_ERROR tells how it ended, 0
        // meaning connected.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }
}

// The in-process server's socket file: the host is its path.
int connectLocal(const std::string& path, Deadline deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so a path that leaves one byte free ends in a null. With Linux's 108
    // bytes the longest path taken has 107.
    if (path.size() >= sizeof address.sun_path)
        throw WireError(WireError::Kind::ConnectFailed, "Đường dẫn ổ cắm quá dài: " + path);
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        throw WireError(WireError::Kind::ConnectFailed,
                        "Không mở được kết nối (" + std::string(std::strerror(errno)) + ").");
    int error = 0;
    try {
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            error = errno == EINPROGRESS || errno == EAGAIN ? finishConnect(socket, deadline) : errno;
    } catch (...) {
        ::close(socket);
        // A timeout leaves by exception while no object owns the descriptor yet, so it is closed
        // by hand first.
        throw;
    }
    if (error == 0)
        return socket;
    ::close(socket);
    if (error == ECONNREFUSED || error == ENOENT)
        throw WireError(WireError::Kind::ConnectFailed, "Máy chủ từ chối kết nối.");
    throw WireError(WireError::Kind::ConnectFailed,
                    "Không mở được kết nối (" + std::string(std::strerror(error)) + ").");
}

// Tries the resolved addresses in turn under one common deadline and returns the first that
// connects. A host starting with a slash is a socket path, and the port is then unused. A timeout
// ends the search, as no time is left for another address.
int connectTcp(const std::string& host, std::uint16_t port, Deadline deadline) {
    if (!host.empty() && host.front() == '/')
        return connectLocal(host, deadline);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0 || !addresses)
        throw WireError(WireError::Kind::ConnectFailed, "Không tìm thấy địa chỉ máy chủ \"" + host + "\".");

    int lastError = ECONNREFUSED;
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                    address->ai_protocol);
        if (socket < 0) {
            lastError = errno;
            continue;
        }
        int error = 0;
        try {
            if (::connect(socket, address->ai_addr, address->ai_addrlen) != 0)
                error = errno == EINPROGRESS ? finishConnect(socket, deadline) : errno;
        } catch (...) {
            ::close(socket);
            ::freeaddrinfo(addresses);
            throw;
        }
        if (error == 0) {
            ::freeaddrinfo(addresses);
            setNonBlockingNoDelay(socket);
            return socket;
        }
        ::close(socket);
        // Only the last address's failure is told when none connects.
        lastError = error;
    }
    ::freeaddrinfo(addresses);
    if (lastError == ECONNREFUSED)
        throw WireError(WireError::Kind::ConnectFailed, "Máy chủ từ chối kết nối.");
    throw WireError(WireError::Kind::ConnectFailed,
                    "Không mở được kết nối TCP (" + std::string(std::strerror(lastError)) + ").");
}

} // namespace

// Takes over the socket from the first line on, even when it throws. The destructor does not run
// for a constructor that failed, so the cleanup below is done by hand; SSL_free() accepts null.
TlsChannel::TlsChannel(int socket, const TlsContext& context) {
    state_.socket = socket;
    ssl_ = SSL_new(context.native());
    BIO* bio = ssl_ ? BIO_new(socketBioMethod()) : nullptr;
    if (!bio) {
        SSL_free(ssl_);
        ::close(socket);
        throw std::runtime_error("TLS: SSL_new");
    }
    // The BIO keeps this address for its whole life, so the channel must stay where it was built.
    BIO_set_data(bio, &state_);
    // OpenSSL refuses to read or write through a BIO not marked as initialised.
    BIO_set_init(bio, 1);
    // One BIO serves both directions and now belongs to ssl_, which frees it.
    SSL_set_bio(ssl_, bio, bio);
    if (context.role() == TlsContext::Role::Client)
        SSL_set_connect_state(ssl_);
    else
        SSL_set_accept_state(ssl_);
}

TlsChannel::~TlsChannel() {
    // A polite close_notify when the connection is sound; never wait for the peer's answer.
    if (!broken_ && SSL_is_init_finished(ssl_))
        SSL_shutdown(ssl_);
    // Freeing the BIO does not close the socket, as its method has no destroy callback; the
    // descriptor is closed separately.
    SSL_free(ssl_);
    ::close(state_.socket);
}

std::unique_ptr<TlsChannel> TlsChannel::connect(const std::string& host, std::uint16_t port,
                                                const TlsContext& context, Deadline deadline) {
    // Opening the socket stays outside the try, so its errors keep their kind: a timeout there is
    // still Timeout, while one during the handshake becomes Refused.
    std::unique_ptr<TlsChannel> channel(new TlsChannel(connectTcp(host, port, deadline), context));
    try {
        channel->handshake(deadline);
    } catch (const WireError& error) {
        // A busy server drops the handshakes it has no room for; one that hung up or went silent is as busy.
        if (error.kind() == WireError::Kind::Disconnected || error.kind() == WireError::Kind::Timeout)
            throw WireError(WireError::Kind::Refused, error.what());
        throw;
    }
    return channel;
}

// No handshake happens here: the caller runs handshake() or handshakeStep() before moving frames.
std::unique_ptr<TlsChannel> TlsChannel::fromAccepted(int socket, const TlsContext& context) {
    setNonBlockingNoDelay(socket);
    return std::unique_ptr<TlsChannel>(new TlsChannel(socket, context));
}

void TlsChannel::waitFor(short events, Deadline deadline) {
    pollfd entry{state_.socket, events, 0};
    for (;;) {
        const int wait = remainingMilliseconds(deadline);
        if (wait == 0)
            throw timedOut();
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return; // errors and hang-ups surface in the next TLS call
    }
}

// Repeats one OpenSSL call until it gives 1. With a deadline it waits for the socket between
// tries; without one it returns false as soon as the call would block, and the caller comes back
// later. Each exception leaves the channel broken, a timeout too, since a record may then be half
// sent or half read.
template <typename Operation>
bool TlsChannel::drive(Operation operation, Step step, std::optional<Deadline> deadline) {
    if (broken_)
        throw WireError(WireError::Kind::Disconnected, "Kết nối đã hỏng.");
    try {
        for (;;) {
            // SSL_get_error() also looks at the thread's error queue, where an entry left by
            // another connection would be taken for a failure of this one.
            ERR_clear_error();
            const int result = operation();
            if (result == 1)
                return true;
            const int error = SSL_get_error(ssl_, result);
            if ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) && !deadline) {
                ERR_clear_error();
                return false;
            }
            // The wait follows what OpenSSL asks for, not the kind of call: a read may have to
            // send first, and a write may have to receive.
            if (error == SSL_ERROR_WANT_READ) {
                waitFor(POLLIN, *deadline);
            } else if (error == SSL_ERROR_WANT_WRITE) {
                waitFor(POLLOUT, *deadline);
            } else if (step == Step::Handshake && error != SSL_ERROR_ZERO_RETURN) {
                // A close_notify during the handshake is left to the next branch. That branch in
                // turn comes before the errno and protocol ones, so a peer that hung up is
                // reported as such whatever code OpenSSL gives.
                throw handshakeFailure(error, state_);
            } else if (error == SSL_ERROR_ZERO_RETURN || state_.peerClosed) {
                state_.peerClosed = true; // close_notify counts as a clean close
                throw WireError(WireError::Kind::Disconnected, "Kết nối đã bị đóng.");
            } else if (state_.lastErrno != 0) {
                throw brokenBy(state_.lastErrno);
            } else if (error == SSL_ERROR_SSL) {
                throw WireError(WireError::Kind::Protocol, "Lỗi giao thức TLS (" + openSslReason() + ").");
            } else {
                throw WireError(WireError::Kind::Disconnected, "Kết nối đã bị đóng.");
            }
        }
    } catch (const WireError& e) {
        broken_ = true;
        ERR_clear_error();
        // Only the text changes: the kind stays Timeout, which connect() looks for.
        if (step == Step::Handshake && e.kind() == WireError::Kind::Timeout)
            throw WireError(WireError::Kind::Timeout, std::string(kHandshakeFailed) + "hết thời gian chờ.");
        throw;
    } catch (...) {
        broken_ = true;
        ERR_clear_error();
        throw;
    }
}

void TlsChannel::handshake(Deadline deadline) {
    drive([this] { return SSL_do_handshake(ssl_); }, Step::Handshake, deadline);
    // OpenSSL counts a TLS 1.3 handshake made with a pre-shared key as a resumed session, so this
    // tells whether the key was used.
    if (SSL_session_reused(ssl_) != 1) { // finished without the pre-shared key
        broken_ = true;
        throw wrongKey();
    }
}

// The handshake for a caller that cannot wait: false means the socket has to become ready before
// the next call. The key is checked only once, at the end.
bool TlsChannel::handshakeStep() {
    if (!drive([this] { return SSL_do_handshake(ssl_); }, Step::Handshake, std::nullopt))
        return false;
    if (SSL_session_reused(ssl_) != 1) {
        broken_ = true;
        throw wrongKey();
    }
    return true;
}

// Gathers one frame over as many calls as it takes. partial_ holds the bytes so far, header
// included, and partialHeader_ is set once the first 16 are decoded; both outlive an Incomplete.
// For a payload of 100,000 bytes partial_ is sized to 16, then up to 65,552, then up to 100,016.
TlsChannel::Arrival TlsChannel::receiveAvailable(const FrameCodec& codec, Frame& frame,
                                                 const FrameLimits& limits) {
    constexpr std::size_t kChunk = 64 * 1024;
    try {
        for (;;) {
            const std::size_t wanted = partialHeader_ ? FrameCodec::kHeaderSize + partialHeader_->bodySize()
                                                      : FrameCodec::kHeaderSize;
            // A frame without a body is complete here right after its header, with no further
            // read.
            if (partial_.size() == wanted && partialHeader_) {
                // The body moves on without a copy: a frame costs its bytes and its payload, no more.
                std::string body = std::move(partial_);
                // A moved-from string has unspecified contents, and the next frame must start from
                // an empty one.
                partial_.clear();
                body.erase(0, FrameCodec::kHeaderSize);
                const FrameCodec::Header header = *partialHeader_;
                partialHeader_.reset();
                frame = codec.decodeBody(header, std::move(body), limits.of(header.op));
                return Arrival::Frame;
            }
            // Memory grows with the bytes that really arrive, not with what the header claims.
            const std::size_t done = partial_.size();
            partial_.resize(done + std::min(kChunk, wanted - done));
            std::size_t got = 0;
            bool read = false;
            try {
                read = drive(
                    [&] { return SSL_read_ex(ssl_, partial_.data() + done, partial_.size() - done, &got); },
                    Step::Transfer, std::nullopt);
            } catch (const WireError& error) {
                // The room added for this read is taken back, so that partial_ never counts bytes
                // that did not arrive.
                partial_.resize(done);
                // A close counts as an ending only between frames; with even one byte of a header
                // received it is an error.
                if (done == 0 && error.kind() == WireError::Kind::Disconnected && state_.peerClosed)
                    return Arrival::Closed;
                throw;
            }
            partial_.resize(done + (read ? got : 0));
            if (!read)
                return Arrival::Incomplete;
            if (!partialHeader_ && partial_.size() == FrameCodec::kHeaderSize)
                partialHeader_ =
                    codec.decodeHeader(std::string_view(partial_.data(), FrameCodec::kHeaderSize), limits);
        }
    } catch (const WireError&) {
        // Also covers a frame the codec refused, after which the next frame's start can no longer
        // be relied on.
        broken_ = true;
        throw;
    }
}

void TlsChannel::sendEncoded(std::string_view bytes, Deadline deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        // OpenSSL wants a blocked write repeated with the same arguments. done and the view do not
        // change until the call succeeds, so each retry inside drive() meets that.
        drive([&] { return SSL_write_ex(ssl_, bytes.data() + done, bytes.size() - done, &written); },
              Step::Transfer, deadline);
        done += written;
    }
}

// Returns how many bytes were taken, 0 when the socket is full. The next call must then offer the
// same bytes, as OpenSSL has the blocked write pending; ReplyOutbox::front() gives them again
// until pop().
std::size_t TlsChannel::sendAvailable(std::string_view bytes) {
    std::size_t written = 0;
    if (bytes.empty() || !drive([&] { return SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written); },
                                Step::Transfer, std::nullopt))
        return 0;
    return written;
}

bool TlsChannel::readExact(char* data, std::size_t size, bool mayEndCleanly, Deadline deadline) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t got = 0;
        try {
            drive([&] { return SSL_read_ex(ssl_, data + done, size - done, &got); }, Step::Transfer,
                  deadline);
        } catch (const WireError& error) {
            // False is kept for a close before the first byte, and only where the caller allows
            // it. After that a close means a frame cut in two.
            if (mayEndCleanly && done == 0 && error.kind() == WireError::Kind::Disconnected &&
                state_.peerClosed)
                return false;
            throw;
        }
        done += got;
    }
    return true;
}

std::optional<Frame> TlsChannel::receiveFrame(const FrameCodec& codec, Deadline deadline, std::size_t limit) {
    ReceiveBuffers buffers;
    const auto view = receiveFrameView(codec, deadline, buffers, limit);
    if (!view)
        return std::nullopt;
    // The payload is already unpacked, so the flag goes: left in, it would make a reader unpack it
    // again.
    return Frame{view->header.op, static_cast<std::uint16_t>(view->header.flags & ~FrameFlag::Compressed),
                 view->header.requestId, std::string(view->payload)};
}

// The returned payload points into the buffers, so it lasts only until they are used for another
// frame. An empty result means the peer closed before a new frame began.
std::optional<TlsChannel::FrameView> TlsChannel::receiveFrameView(const FrameCodec& codec, Deadline deadline,
                                                                  ReceiveBuffers& buffers, std::size_t limit) {
    // A reply is awaited: waiting before reading spares a read that would find nothing.
    if (!hasBufferedData())
        waitFor(POLLIN, deadline);
    char headerBytes[FrameCodec::kHeaderSize];
    if (!readExact(headerBytes, sizeof headerBytes, true, deadline))
        return std::nullopt;
    try {
        FrameView view;
        view.header = codec.decodeHeader(std::string_view(headerBytes, sizeof headerBytes), limit);
        // Memory grows with the bytes that really arrive, not with what the header claims; a buffer once grown
        // is only reused.
        constexpr std::size_t kChunk = 1024 * 1024;
        const std::size_t size = view.header.bodySize();
        for (std::size_t done = 0; done < size;) {
            const std::size_t step = std::min(kChunk, size - done);
            if (buffers.body.size() < done + step)
                buffers.body.resize(done + step);
            // No clean end is allowed here: the header has promised these bytes, so a close raises
            // even at the start of a piece.
            readExact(buffers.body.data() + done, step, false, deadline);
            done += step;
        }
        // The buffer may be longer than this body after a larger frame, so the span is cut to the
        // header's size.
        view.payload =
            codec.unpackBody(view.header, std::span<const char>(buffers.body.data(), size), buffers.unpacked, limit);
        return view;
    } catch (const WireError&) {
        broken_ = true; // the stream is out of step with the frames
        throw;
    }
}

bool TlsChannel::hasBufferedData() const {
    // poll() does not see bytes OpenSSL has already taken from the socket; waiting for it while
    // they are here could last until the deadline.
    return SSL_has_pending(ssl_) == 1;
}

// Ends both directions but keeps the descriptor open until the destructor, so its number cannot
// pass to another connection meanwhile. A poll() waiting on it wakes up.
void TlsChannel::shutdownSocket() {
    ::shutdown(state_.socket, SHUT_RDWR);
}

std::string TlsChannel::peerAddressOf(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char host[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &ipv4->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(ipv4->sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &ipv6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(ipv6->sin6_port));
    }
    if (address.ss_family == AF_UNIX)
        return "local";
    return {};
}
