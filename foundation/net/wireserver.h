#pragma once

#include "connectioncontext.h"
#include "frame.h"
#include "framecodec.h"
#include "framelimits.h"
#include "handshakebudget.h"
#include "handshakelog.h"
#include "replystream.h"
#include "tallylog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TlsContext;

struct WireServerOptions {
    // An address ("0.0.0.0" or "" listens on every address), or the path of a local socket (starting with
    // "/"), made for its owner alone: the in-process server's, one per user.
    std::string bindAddress = "127.0.0.1";
    // 0 takes a free port; port() tells which.
    std::uint16_t port = 0;
    std::string passPhrase;
    // Event-loop threads; as many stand-ins again at most serve loops whose thread is held up by a long request.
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
    // A connection without a session (none yet, or its session ended) is closed once it has been without one
    // this long, as soon as it waits for its next request.
    std::chrono::milliseconds sessionlessTimeout{30000};
    // Connections from one address at once, handshakes included; the next one is closed as it comes.
    std::size_t maxConnectionsPerAddress = 256;
    // A reply of which the peer takes nothing for this long is cut with its connection; one taken slowly but
    // steadily is not.
    std::chrono::milliseconds replyStallTimeout{30000};
    // What a reply's peer has not taken yet waits in memory up to this many bytes a connection, the rest in
    // an unnamed file in spoolFolder (the system's temporary folder when empty).
    std::size_t replyMemory = 1024 * 1024;
    std::string spoolFolder;
    // Connections refused or closed by the limits above are logged at most once in this time.
    std::chrono::milliseconds limitLogInterval{60000};
    // How long stop() lets requests in progress finish before it cuts their connections.
    std::chrono::milliseconds drainTimeout{60000};
};

// The listening end of the wire. Each connection belongs to one event loop (one epoll set and the thread that
// owns it); connections are spread over the loops as they come. The loop's thread shakes hands and serves the
// requests of its connections where they arrive, without handing them to another thread, one request of a
// connection after the other; a handshake step or the bytes of a frame are read without waiting for the peer,
// so silent or slow peers hold no thread. A loop whose thread is held up by a long request for more than a
// few milliseconds gets a stand-in thread that serves its other connections meanwhile, so a long statement
// never holds up the others. A reply goes to its peer as fast as the peer takes it; what the peer does not
// take at once waits in the connection's outbox (ReplyOutbox: memory, then disk) and the loop sends it as the
// socket frees, so a handler never waits for a slow reader either; the connection's next request is read once
// its reply has gone. The work per request never walks the idle connections: only those with a deadline (a
// handshake, a started frame, a reply waiting, no session) are looked at, four times a second, and closed
// when it passes. Connections from one address are capped; the refusals and cuts of these limits are logged
// as one line a minute at most.
//
// The handler answers one request. A plain Handler returns the reply frame; a StreamHandler writes a long
// reply in frames as it goes (ReplyStream). The server sets the reply's op and request id to the request's. A
// handler that throws produces an error reply with the exception's text and the connection goes on. Handlers
// run on the server's threads, several at once for different connections. Callbacks (log, connection closed)
// run on the server's threads and must not throw.
class WireServer {
public:
    using Handler = std::function<Frame(ConnectionContext&, const Frame& request)>;
    using StreamHandler = std::function<void(ConnectionContext&, const Frame& request, ReplyStream& reply)>;
    using LogCallback = std::function<void(const std::string& line)>;
    // Called once for each connection that completed its handshake, when it closes for any reason.
    using CloseCallback = std::function<void(ConnectionContext&)>;

    WireServer(WireServerOptions options, Handler handler);
    WireServer(WireServerOptions options, StreamHandler handler);
    ~WireServer();
    WireServer(const WireServer&) = delete;
    WireServer& operator=(const WireServer&) = delete;

    // Set before start().
    void setLogCallback(LogCallback callback) { log_ = std::move(callback); }
    void setCloseCallback(CloseCallback callback) { onClose_ = std::move(callback); }

    // Opens the port and starts the threads; WireError(ListenFailed) when the port cannot be opened.
    void start();
    // Refuses new connections and requests, lets requests in progress finish and their replies reach their
    // peers (up to drainTimeout), closes every connection and joins the threads. Safe to call more than once;
    // never from a handler, since it waits for the handlers.
    void stop();

    bool isRunning() const { return running_; }
    // The port listened on; 0 for a local socket.
    std::uint16_t port() const { return boundPort_; }
    static bool isLocalSocket(const std::string& address) { return !address.empty() && address.front() == '/'; }

private:
    struct Connection;
    struct Loop;
    using ConnectionPtr = std::shared_ptr<Connection>;
    // What a connection waits for next in its loop.
    enum class Next { Close, Request, Room };
    // What a connection's deadline is for.
    enum class Due { Handshake, Frame, Session, Reply };
    // The limits whose work the limit log tells.
    enum class Limit { PerAddress, Sessionless, StalledReader, Descriptors };

    void openListener();
    void openLocalListener();
    // A loop's thread, or a stand-in while the loop is left unattended: waits for events and serves them.
    void serveLoop(Loop& loop, bool standIn);
    void serveEvent(Loop& loop, std::uint64_t id);
    void acceptPending();
    // A handshake step, then the requests that came with it.
    Next shakeHands(Loop& loop, Connection& connection);
    // The requests that have arrived, each answered before the next is read.
    Next serveRequests(Loop& loop, Connection& connection);
    // More of the reply that waits for the peer, then the requests that have arrived once it has gone.
    Next serveReply(Loop& loop, Connection& connection);
    // Serves one request; false when part of its reply waits for the peer.
    bool answer(Connection& connection, const Frame& request);
    // A sealed frame of a reply: to the peer as far as it takes it now, the rest to the outbox.
    void send(Connection& connection, std::string_view bytes);
    // Sends what the peer takes now of the outbox; true once it is empty.
    bool pump(Connection& connection);
    void endWaitingReply(Connection& connection);
    // Sets or clears the time by which the connection must have done what it waits for.
    void setDue(Loop& loop, Connection& connection, std::optional<std::chrono::steady_clock::time_point> due,
                Due why = Due::Frame);
    void closeConnection(const ConnectionPtr& connection);
    // Closes a loop's idle connections whose deadline passed.
    void closeOverdue(Loop& loop);
    // Starts stand-ins for loops left unattended too long, and looks for overdue connections now and then.
    void watchdog();
    void standIn();
    void nudgeWatchdog();
    void log(const std::string& line);
    void logHandshakes(std::optional<std::string> line);
    // Counts a refusal or cut of `limit`; the caller holds admissionMutex_.
    void logLimit(Limit limit, const std::string& host);

    WireServerOptions options_;
    StreamHandler handler_;
    LogCallback log_;
    CloseCallback onClose_;
    FrameCodec codec_;
    FrameLimits beforeSessionLimits_;
    std::unique_ptr<TlsContext> tls_;

    int listenSocket_ = -1;
    std::mutex lifecycle_; // one start() or stop() at a time
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false}; // no new connections or requests; replies on their way still go
    std::atomic<bool> closing_{false};  // the threads leave
    std::uint16_t boundPort_ = 0;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::vector<std::thread> loopThreads_;
    std::atomic<std::uint64_t> nextConnectionId_{1};
    std::atomic<std::size_t> nextLoop_{0};

    // Who may come in: handshakes in progress, shared by every loop, and the connections of each address.
    std::mutex admissionMutex_;
    HandshakeBudget handshakes_;
    HandshakeLog handshakeLog_;
    std::map<std::uint64_t, std::weak_ptr<Connection>> handshaking_;
    std::map<std::string, std::size_t> byAddress_;
    TallyLog limitLog_;

    // Events being served and replies waiting for their peers, for stop() to wait on.
    std::mutex activeMutex_;
    std::condition_variable idle_;
    std::size_t active_ = 0;
    std::size_t waitingReplies_ = 0;

    // The watchdog and the stand-ins.
    std::mutex watchdogMutex_;
    std::condition_variable watchdogWake_;
    std::atomic<bool> watchdogDozing_{false};
    std::thread watchdog_;
    std::condition_variable standInWake_;
    std::deque<Loop*> standInQueue_;
    std::vector<std::thread> standIns_;
    std::size_t idleStandIns_ = 0;
};
