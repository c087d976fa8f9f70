/*
 * Keeps one TLS connection to the server and runs one request at a time over it. connect builds
 * the TLS context from the pass phrase and decides by the kind of failure whether to try again;
 * stream sends a request and passes the reply's frames to a sink, and call is stream with a sink
 * that joins them. One mutex is held through each operation, its waits included, so even
 * disconnect and isConnected wait for a running call. A failure that leaves the position in the
 * stream unknown drops the channel, and the caller has to connect again.
 */
#include "wireclient.h"

#include "remoteerror.h"
#include "retrybackoff.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireerror.h"
#include "wirekey.h"

#include <poll.h>
#include <thread>

namespace {

// Rounds to the nearest tenth and leaves out a zero tenth: 1500 ms gives "1,5 giây", 60000 ms
// gives "60 giây" and 40 ms gives "0 giây".
std::string seconds(std::chrono::milliseconds timeout) {
    const auto tenths = (timeout.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "," + std::to_string(tenths % 10);
    return text + " giây";
}

// The one setting that both ends must share; the accountant's administrator looks for it by name. Which file
// holds it depends on the caller, which names it.
constexpr const char* kWrongKeyHint = " Hãy đặt thiết lập wire.passphrase của máy này giống hệt của máy chủ.";

bool worthRetrying(WireError::Kind kind) {
    return kind != WireError::Kind::WrongKey;
}

} // namespace

WireClient::WireClient(std::size_t maxFrameSize) : codec_(maxFrameSize) {}

WireClient::~WireClient() = default;

void WireClient::connect(const std::string& host, std::uint16_t port, const std::string& passPhrase,
                         std::chrono::milliseconds connectTimeout, int retries, bool untilUp) {
    std::lock_guard lock(mutex_);
    channel_.reset();
    const std::string server = "Lỗi kết nối đến máy chủ " + host + ":" + std::to_string(port) + ". ";
    try {
        // An empty pass phrase is refused here, before any network attempt, and is reported as
        // WrongKey like a phrase that does not match.
        tls_ = std::make_unique<TlsContext>(TlsContext::Role::Client, WireKey::fromPassPhrase(passPhrase));
    } catch (const std::invalid_argument& error) {
        throw WireError(WireError::Kind::WrongKey, server + error.what());
    }
    RetryBackoff backoff;
    for (int attempt = 0;; ++attempt) {
        try {
            channel_ =
                TlsChannel::connect(host, port, *tls_, std::chrono::steady_clock::now() + connectTimeout);
            return;
        } catch (const WireError& error) {
            // A waitable failure takes its pause from the backoff alone: once that is used up the
            // attempts end, whatever `retries` says. Such attempts still count, so with retries =
            // 2 two refusals followed by a time-out (without `untilUp`) give up, as attempt is
            // then 2.
            const bool waitable = error.kind() == WireError::Kind::Refused ||
                                  (untilUp && error.kind() != WireError::Kind::WrongKey);
            std::optional<std::chrono::milliseconds> pause;
            if (waitable)
                pause = backoff.next();
            else if (attempt < retries && worthRetrying(error.kind()))
                pause = kRetryPause;
            if (!pause) {
                if (error.kind() == WireError::Kind::Timeout)
                    throw WireError(error.kind(),
                                    server + "Hết thời gian chờ (" + seconds(connectTimeout) + ").");
                if (error.kind() == WireError::Kind::WrongKey)
                    throw WireError(error.kind(), server + error.what() + kWrongKeyHint);
                throw WireError(error.kind(), server + error.what());
            }
            std::this_thread::sleep_for(*pause);
        }
    }
}

bool WireClient::isAlive() {
    std::lock_guard lock(mutex_);
    if (!channel_)
        return false;
    pollfd socket{channel_->socket(), POLLIN | POLLRDHUP, 0};
    // A zero time-out only looks. Readable data, a closed peer, a failed poll or bytes already
    // buffered in the channel each count as the end of the connection.
    if (::poll(&socket, 1, 0) == 0 && !channel_->hasBufferedData())
        return true;
    channel_.reset();
    return false;
}

void WireClient::disconnect() {
    std::lock_guard lock(mutex_);
    channel_.reset();
}

bool WireClient::isConnected() const {
    std::lock_guard lock(mutex_);
    return channel_ != nullptr;
}

std::string WireClient::call(WireOp op, const std::string& payload, std::chrono::milliseconds timeout) {
    std::string reply;
    stream(op, payload, timeout, [&](std::string_view part) { reply.append(part); });
    return reply;
}

void WireClient::stream(WireOp op, const std::string& payload, std::chrono::milliseconds timeout,
                        const FrameSink& onFrame) {
    std::lock_guard lock(mutex_);
    if (!channel_)
        throw WireError(WireError::Kind::Disconnected, "Chưa kết nối đến máy chủ.");
    // The id rises by one per request, starting at 1; exchange compares it with the id in each
    // reply frame.
    const Frame request{op, 0, ++lastRequestId_, payload};
    // Too large to send raises before anything is sent, so the connection stays sound.
    const std::string encoded = codec_.encode(request);
    try {
        exchange(request, encoded, timeout, onFrame);
    } catch (const WireError& error) {
        // The stream may hold half a frame or a late reply: the connection cannot be trusted again.
        channel_.reset();
        switch (error.kind()) {
        case WireError::Kind::Timeout:
            throw WireError(error.kind(),
                            "Máy chủ không trả lời trong thời gian cho phép (" + seconds(timeout) + ").");
        case WireError::Kind::Disconnected:
            // The request may have left; whether the server did it is unknown, so it counts as not done.
            throw WireError(error.kind(), "Mất kết nối đến máy chủ trước khi có trả lời: yêu cầu coi như "
                                          "chưa thực hiện, số liệu chưa được ghi. Hãy thử lại.");
        default:
            throw;
        }
    } catch (const RemoteError&) {
        // An error frame is the last of its reply, so the next request starts at a frame boundary
        // and the channel can stay.
        throw;
    } catch (...) {
        // The reader refused a frame: the rest of the reply is still on its way.
        channel_.reset();
        throw;
    }
}

void WireClient::exchange(const Frame& request, const std::string& encoded, std::chrono::milliseconds timeout,
                          const FrameSink& onFrame) {
    // One deadline covers the sending and all frames of the reply; a reply in many frames gets no
    // fresh time for each.
    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    channel_->sendEncoded(encoded, deadline);
    for (;;) {
        const auto reply = channel_->receiveFrameView(codec_, deadline, buffers_);
        if (!reply)
            throw WireError(WireError::Kind::Disconnected, "Kết nối đã bị đóng.");
        if (reply->header.requestId != request.requestId || reply->header.op != request.op)
            throw WireError(WireError::Kind::Protocol,
                            "Máy chủ trả lời không đúng yêu cầu " + wireOpName(request.op) + ".");
        if (reply->header.flags & FrameFlag::Error)
            throw RemoteError(std::string(reply->payload));
        // The sink runs while the client's mutex is held, so it must not call this client again.
        onFrame(reply->payload);
        if (!(reply->header.flags & FrameFlag::More))
            break;
    }
    // A buffer grown for one unusually large frame is not kept for the connection's whole life.
    constexpr std::size_t kKept = 2 * 1024 * 1024;
    // Swapping with an empty vector gives the memory back, which clear() would not. Buffers up to
    // 2 MiB stay for the next reply.
    for (std::vector<char>* buffer : {&buffers_.body, &buffers_.unpacked})
        if (buffer->capacity() > kKept)
            std::vector<char>().swap(*buffer);
}
