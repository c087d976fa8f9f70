#pragma once

#include "connectioncontext.h"
#include "frame.h"
#include "framecodec.h"
#include "framelimits.h"
#include "handshakebudget.h"
#include "handshakelog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TlsContext;
class WorkerPool;

struct WireServerOptions {
    // An address ("0.0.0.0" or "" listens on every address), or the path of a local socket (starting with
    // "/"), made for its owner alone: the in-process server's, one per user.
    std::string bindAddress = "127.0.0.1";
    // 0 takes a free port; port() tells which.
    std::uint16_t port = 0;
    std::string passPhrase;
    std::size_t workerCount = 8;
    std::size_t maxFrameSize = FrameCodec::kDefaultMaxFrameSize;
    // The cap for a connection whose context holds no session yet: log-on needs only a few bytes, so a
    // stranger cannot make the server hold large frames.
    std::size_t maxFrameSizeBeforeSession = 16 * 1024;
    // The caps once the connection has a session, by operation (each at most maxFrameSize).
    FrameLimits sessionFrameLimits;
    std::chrono::milliseconds handshakeTimeout{5000};
    // Once a request's first byte is in, the whole frame must follow within this time.
    std::chrono::milliseconds requestReadTimeout{10000};
    // Connections that have not finished their handshake, shared fairly between addresses (HandshakeBudget).
    std::size_t maxPendingHandshakes = 256;
    // Refused and timed-out handshakes are logged at most once in this time (HandshakeLog).
    std::chrono::milliseconds handshakeLogInterval{10000};
    std::chrono::milliseconds replyWriteTimeout{60000};
    // How long stop() lets requests in progress finish before it cuts their connections.
    std::chrono::milliseconds drainTimeout{60000};
};

// The listening end of the wire: an acceptor thread watches the port and the idle connections, and a pool of
// workers shakes hands and serves requests, so many connections are served at once while each connection's
// requests are handled one after the other. A worker is taken only for what has arrived: a handshake step or
// the bytes of a frame are read without waiting for the peer, so silent or slow peers hold no worker; the
// acceptor closes those whose handshake or started frame runs past its time.
//
// The handler answers one request; the server sets the reply's op and request id to the request's. A handler
// that throws produces an error reply with the exception's text and the connection goes on. Handlers run on
// worker threads, several at once for different connections. Callbacks (log, connection closed) run on the
// server's threads and must not throw.
class WireServer {
public:
    using Handler = std::function<Frame(ConnectionContext&, const Frame& request)>;
    using LogCallback = std::function<void(const std::string& line)>;
    // Called once for each connection that completed its handshake, when it closes for any reason.
    using CloseCallback = std::function<void(ConnectionContext&)>;

    WireServer(WireServerOptions options, Handler handler);
    ~WireServer();
    WireServer(const WireServer&) = delete;
    WireServer& operator=(const WireServer&) = delete;

    // Set before start().
    void setLogCallback(LogCallback callback) { log_ = std::move(callback); }
    void setCloseCallback(CloseCallback callback) { onClose_ = std::move(callback); }

    // Opens the port and starts the threads; WireError(ListenFailed) when the port cannot be opened.
    void start();
    // Refuses new connections and requests, lets requests in progress finish (up to drainTimeout), closes
    // every connection and joins the threads. Safe to call more than once; never from a handler, since it
    // waits for the handlers.
    void stop();

    bool isRunning() const { return running_; }
    // The port listened on; 0 for a local socket.
    std::uint16_t port() const { return boundPort_; }
    static bool isLocalSocket(const std::string& address) { return !address.empty() && address.front() == '/'; }

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void openListener();
    void openLocalListener();
    void acceptorLoop();
    void acceptPending();
    void submit(std::function<void()> task);
    void shakeHands(const ConnectionPtr& connection);
    void serve(const ConnectionPtr& connection);
    Frame dispatch(Connection& connection, const Frame& request);
    std::string encodeReply(Connection& connection, const Frame& request, Frame reply);
    void returnToIdle(const ConnectionPtr& connection);
    void closeConnection(const ConnectionPtr& connection);
    // Closes the connections whose handshake or started frame ran out of time (acceptor thread).
    void closeOverdue();
    // Writes the handshake log's line when there is one (caller holds mutex_).
    void logHandshakesLocked(std::optional<std::string> line);
    void wakeAcceptor();
    void log(const std::string& line);

    WireServerOptions options_;
    Handler handler_;
    LogCallback log_;
    CloseCallback onClose_;
    FrameCodec codec_;
    FrameLimits beforeSessionLimits_;
    std::unique_ptr<TlsContext> tls_;
    std::unique_ptr<WorkerPool> workers_;
    std::thread acceptor_;

    int listenSocket_ = -1;
    int wakeEvent_ = -1;
    std::mutex lifecycle_; // one start() or stop() at a time
    std::atomic<bool> running_{false};
    std::uint16_t boundPort_ = 0;
    std::mutex mutex_; // guards what follows
    HandshakeBudget handshakes_;
    HandshakeLog handshakeLog_;
    std::condition_variable idleTasks_;
    bool stopping_ = false;
    std::size_t activeTasks_ = 0;
    std::uint64_t nextConnectionId_ = 1;
    std::map<std::uint64_t, ConnectionPtr> connections_;
};
