#pragma once

#include "frame.h"
#include "framecodec.h"
#include "wireop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TlsChannel;
class TlsContext;

// One connection to the application server. call() sends a request and waits for its reply; calls from
// several threads are served one after the other on this connection.
//
// Errors: RemoteError when the server answered with an error (the connection stays usable); WireError
// otherwise. Only connecting is retried; a request once sent is never sent again. After a time-out or any
// other transport failure during a call the connection is dropped (isConnected() turns false) and the caller
// must connect again.
class WireClient {
public:
    explicit WireClient(std::size_t maxFrameSize = FrameCodec::kDefaultMaxFrameSize);
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Drops any current connection, then tries 1 + retries times, each attempt within connectTimeout. A
    // refused handshake (a busy server) is tried again with backoff (RetryBackoff, about 10 s in all)
    // whatever `retries`; with `untilUp`, so is a server that refuses or does not answer the TCP connect (one
    // that is restarting). A wrong key is not retried. Raises WireError whose message starts with "Lỗi kết
    // nối đến máy chủ".
    void connect(const std::string& host, std::uint16_t port, const std::string& passPhrase,
                 std::chrono::milliseconds connectTimeout, int retries = 0, bool untilUp = false);
    void disconnect();
    bool isConnected() const;
    // Between requests the server says nothing: a connection on which it said something (closed it) is gone,
    // and is dropped here. Never waits.
    bool isAlive();

    // Returns the reply's payload (the frames of a reply in several, joined). A payload over the size cap
    // raises WireError(TooLarge) before anything is sent.
    std::string call(WireOp op, const std::string& payload, std::chrono::milliseconds timeout);
    // The same, handing each frame's payload to `onFrame` as it arrives (a view valid during that call), so
    // that a long reply is taken in piece by piece. An error reply raises RemoteError after the frames before
    // it: the caller drops what they gave. When `onFrame` raises, the frames still on their way cannot be told
    // from the next reply, so the connection is dropped too.
    using FrameSink = std::function<void(std::string_view payload)>;
    void stream(WireOp op, const std::string& payload, std::chrono::milliseconds timeout, const FrameSink& onFrame);

    static constexpr std::chrono::milliseconds kRetryPause{250};

private:
    void exchange(const Frame& request, const std::string& encoded, std::chrono::milliseconds timeout,
                  const FrameSink& onFrame);

    FrameCodec codec_;
    mutable std::mutex mutex_;
    std::unique_ptr<TlsContext> tls_;
    std::unique_ptr<TlsChannel> channel_;
    ReceiveBuffers buffers_; // kept between replies
    std::uint64_t lastRequestId_ = 0;
};
