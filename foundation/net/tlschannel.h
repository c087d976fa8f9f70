#pragma once

#include "frame.h"
#include "framecodec.h"
#include "tlscontext.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using Deadline = std::chrono::steady_clock::time_point;

// One TCP connection wrapped in TLS. Calls block the calling thread until done or until the deadline, which
// raises WireError(Timeout); every other failure raises WireError of its kind. Not for use by two threads at
// once, except shutdownSocket(). A channel that raised stays broken: the owner should drop it.
class TlsChannel {
public:
    // TCP connect (every address the host resolves to, in turn), or a local socket when the host is a path
    // starting with "/", and TLS handshake as the client. A server that ends the handshake or lets it run out
    // raises WireError(Refused).
    static std::unique_ptr<TlsChannel> connect(const std::string& host, std::uint16_t port,
                                               const TlsContext& context, Deadline deadline);
    // Takes over a socket the server accepted; handshake() must follow.
    static std::unique_ptr<TlsChannel> fromAccepted(int socket, const TlsContext& context);

    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    void handshake(Deadline deadline);
    // The server's handshake without waiting: true once done, false when it needs more from the peer (call
    // again when the socket is readable). Raises like handshake().
    bool handshakeStep();

    void sendEncoded(std::string_view bytes, Deadline deadline);
    // Sends what the socket takes now of `bytes`, never waiting; how many went (0: none, the socket is full).
    // After 0, the next call must start with the same bytes (they may lie elsewhere in memory): TLS has
    // sealed part of them already.
    std::size_t sendAvailable(std::string_view bytes);
    // nullopt when the peer closed cleanly before the first byte of a frame. `limit` lowers the codec's size
    // cap for this frame.
    std::optional<Frame> receiveFrame(const FrameCodec& codec, Deadline deadline,
                                      std::size_t limit = SIZE_MAX);

    // A received frame whose payload is a view into the reader's ReceiveBuffers, valid until their next use.
    struct FrameView {
        FrameCodec::Header header;
        std::string_view payload;
    };
    // As receiveFrame, into `buffers`.
    std::optional<FrameView> receiveFrameView(const FrameCodec& codec, Deadline deadline, ReceiveBuffers& buffers,
                                              std::size_t limit = SIZE_MAX);

    // Reads what has arrived, never waiting, and keeps an unfinished frame for the next call; so a peer that
    // sends half a frame holds no thread. Raises WireError like receiveFrame (a frame over its operation's
    // cap when its header arrives, a payload claiming more than that cap before anything is allocated for
    // it).
    enum class Arrival { Frame, Incomplete, Closed };
    Arrival receiveAvailable(const FrameCodec& codec, Frame& frame, const FrameLimits& limits);
    // Part of a frame has arrived and waits for the rest.
    bool frameStarted() const { return !partial_.empty(); }

    // Decrypted bytes are waiting that poll() on the socket would not report.
    bool hasBufferedData() const;
    int socket() const { return state_.socket; }
    // Wakes any call blocked on this channel from another thread; the calls then fail.
    void shutdownSocket();

    // "address:port" of a connected socket's peer, "local" for a local socket, "" when unknown.
    static std::string peerAddressOf(int socket);

    // What the socket layer under TLS reports back to the channel.
    struct SocketState {
        int socket = -1;
        bool peerClosed = false;
        int lastErrno = 0;
    };

private:
    TlsChannel(int socket, const TlsContext& context);

    enum class Step { Handshake, Transfer };
    // Runs an OpenSSL call to its end, waiting for the socket until `deadline`; without a deadline it returns
    // false instead of waiting.
    template <typename Operation>
    bool drive(Operation operation, Step step, std::optional<Deadline> deadline);
    void waitFor(short events, Deadline deadline);
    bool readExact(char* data, std::size_t size, bool mayEndCleanly, Deadline deadline);

    SocketState state_;
    std::string partial_; // bytes of a frame not complete yet (receiveAvailable)
    std::optional<FrameCodec::Header> partialHeader_;
    SSL* ssl_ = nullptr;
    bool broken_ = false;
};
