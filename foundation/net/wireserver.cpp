#include "wireserver.h"

#include "eventloop.h"
#include "replyoutbox.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireerror.h"
#include "wirekey.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

// While armed, a connection belongs to its loop. The thread that clears `armed` under the loop's
// mutex owns it until it arms it again or closes it, which is why the outbox, the times and the
// session flags need no lock of their own.
struct WireServer::Connection {
    explicit Connection(const WireServerOptions& options)
        : outbox(options.spoolFolder, options.replyMemory) {}

    ConnectionContext context;
    std::unique_ptr<TlsChannel> channel;
    std::string peerHost; // the address without its port, for the caps by address
    Loop* loop = nullptr;
    // Replies travel uncompressed to a peer on this machine: packing them would only cost time.
    bool peerOnThisMachine = false;
    // Used only by the thread serving the connection (or closing it, when nobody serves it):
    ReplyOutbox outbox;          // what the peer has not taken yet of the last reply
    std::shared_ptr<void> held;  // what that reply keeps until it has gone (ReplyStream::holdUntilTaken)
    bool replyWaiting = false;   // the outbox waits for the peer; counted in waitingReplies_
    Clock::time_point lastTaken; // when the peer last took bytes of the waiting reply
    // Start of the time without a session: set when the handshake ends and again when a session
    // ends.
    Clock::time_point sessionlessSince;
    // Remembers that the last request left a session, so that its loss restarts sessionlessSince
    // just once.
    bool hadSession = false;
    // What follows is guarded by the loop's mutex.
    bool established = false;
    bool armed = false; // waiting in the loop for its next event, served by nobody
    // On an open connection this is set exactly while the loop's `due` map holds the connection.
    std::optional<Clock::time_point> due;
    Due dueFor = Due::Handshake;
};

// One event loop with the connections it owns.
struct WireServer::Loop {
    explicit Loop(std::function<void()> onUnattended) : events(std::move(onUnattended)) {}

    EventLoop events;
    std::mutex mutex; // guards what follows and the connections' guarded parts
    // Keeps the connections alive while nobody serves them; handshaking_ holds only weak
    // references.
    std::map<std::uint64_t, ConnectionPtr> connections;
    std::map<std::uint64_t, ConnectionPtr> due; // those with a deadline
    Clock::time_point lastStandIn{};            // the watchdog's own
};

namespace {

std::string describe(const ConnectionContext& context) {
    return "kết nối #" + std::to_string(context.connectionId) + " (" + context.peerAddress + ")";
}

Deadline after(std::chrono::milliseconds timeout) {
    return Clock::now() + timeout;
}

// Rounds up, so that a limit below one second does not read as 0: 1500 ms gives "2" and 200 ms
// gives "1".
std::string wholeSeconds(std::chrono::milliseconds time) {
    return std::to_string(std::chrono::ceil<std::chrono::seconds>(time).count());
}

// Cuts at the last colon, so that an IPv6 address in brackets keeps its own: "[::1]:5000" gives
// "[::1]". Text without a colon stays whole.
std::string hostOf(const std::string& peerAddress) {
    const auto colon = peerAddress.rfind(':');
    return colon == std::string::npos ? peerAddress : peerAddress.substr(0, colon);
}

// A waiting reply's peer has taken bytes that the loop has not noticed yet (a busy machine): not stalled.
bool tookMeanwhile(int socket) {
    pollfd entry{socket, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0;
}

// A request waiting in the socket, unread only because its loop's threads are all busy.
bool requestWaiting(int socket) {
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

// Compares text, so it expects the form hostOf returns: no port, and IPv6 in brackets. A match
// only turns off the compression of replies.
bool onThisMachine(const std::string& host) {
    return host == "local" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

// How often the watchdog looks for overdue connections.
constexpr auto kSweepInterval = std::chrono::milliseconds(250);
// A loop whose threads have all been serving for this long gets a stand-in.
constexpr auto kStandInAfter = std::chrono::milliseconds(5);
// While loops are busy the watchdog looks this often; after a quiet second it dozes until woken.
constexpr auto kWatchInterval = std::chrono::milliseconds(2);
constexpr auto kWatchfulFor = std::chrono::seconds(1);
// A stand-in waits this long at a time, and leaves once the loop's own thread waits again.
constexpr int kStandInWaitMs = 100;
// A serving thread keeps its reply buffers between requests, unless one reply made them larger than this.
constexpr std::size_t kKeptBufferBytes = 4 * ReplyStream::kFrameSize;

// One set per thread is enough, because a thread builds one reply at a time.
ReplyStream::Buffers& threadBuffers() {
    thread_local ReplyStream::Buffers buffers;
    return buffers;
}

// Runs after each served event, when the thread's ReplyStream is gone and nothing is being built
// in the buffers. One oversized buffer is enough to give up both.
void trimThreadBuffers() {
    auto& buffers = threadBuffers();
    if (buffers.payload.capacity() > kKeptBufferBytes || buffers.packed.capacity() > kKeptBufferBytes)
        buffers = ReplyStream::Buffers();
}

// Adapts a handler that returns a whole frame to the streaming form. Only the answer's payload and
// its error state are used; the operation and the request id of the reply come from the request,
// in answer().
WireServer::StreamHandler streaming(WireServer::Handler handler) {
    return
        [handler = std::move(handler)](ConnectionContext& context, const Frame& request, ReplyStream& reply) {
            Frame answer = handler(context, request);
            if (answer.isError())
                reply.fail(std::move(answer.payload));
            else
                reply.out().writeRaw(answer.payload.data(), answer.payload.size());
        };
}

} // namespace

WireServer::WireServer(WireServerOptions options, Handler handler)
    : WireServer(std::move(options), streaming(std::move(handler))) {}

// The four limit texts must stand in the order of the Limit enumerators, because logLimit passes
// the enumerator's number to pick one.
WireServer::WireServer(WireServerOptions options, StreamHandler handler)
    : options_(std::move(options)), handler_(std::move(handler)), codec_(options_.maxFrameSize),
      beforeSessionLimits_(options_.maxFrameSizeBeforeSession), handshakes_(options_.maxPendingHandshakes),
      handshakeLog_(options_.handshakeLogInterval),
      limitLog_(
          "Giới hạn kết nối:",
          {"từ chối {} kết nối vì địa chỉ đã có " + std::to_string(options_.maxConnectionsPerAddress) +
               " kết nối",
           "đóng {} kết nối không đăng nhập sau " + wholeSeconds(options_.sessionlessTimeout) + " giây",
           "cắt {} kết nối không nhận kết quả trong " + wholeSeconds(options_.replyStallTimeout) + " giây",
           "không nhận được {} kết nối vì hết số tệp được mở"},
          options_.limitLogInterval) {}

WireServer::~WireServer() {
    stop();
}

void WireServer::log(const std::string& line) {
    if (log_)
        log_(line);
}

void WireServer::logHandshakes(std::optional<std::string> line) {
    if (line)
        log(*line);
}

// Its callers hold admissionMutex_, which also guards limitLog_ when the watchdog flushes it.
void WireServer::logLimit(Limit limit, const std::string& host) {
    logHandshakes(limitLog_.record(static_cast<std::size_t>(limit), host));
}

// lifecycle_ keeps start and stop from overlapping, and a second start does nothing. The key is
// derived first, so an empty pass phrase raises std::invalid_argument before any port is opened.
void WireServer::start() {
    std::lock_guard lifecycle(lifecycle_);
    if (running_)
        return;
    tls_ =
        std::make_unique<TlsContext>(TlsContext::Role::Server, WireKey::fromPassPhrase(options_.passPhrase));
    openListener();
    stopping_ = false;
    closing_ = false;
    try {
        const std::size_t count = options_.workerCount > 0 ? options_.workerCount : 1;
        // Every loop watches the one listening socket, so any loop's thread may accept a
        // connection, whichever loop it is then given to. A worker count of 0 is taken as 1.
        for (std::size_t i = 0; i < count; ++i) {
            loops_.push_back(std::make_unique<Loop>([this] { nudgeWatchdog(); }));
            loops_.back()->events.watchListener(listenSocket_);
        }
    } catch (const std::exception& error) {
        // The loops watch the socket, so they go before it is closed.
        loops_.clear();
        ::close(listenSocket_);
        listenSocket_ = -1;
        throw WireError(WireError::Kind::ListenFailed,
                        "Không khởi động được máy chủ (" + std::string(error.what()) + ").");
    }
    // The threads start only when all loops exist: acceptPending and the watchdog read loops_
    // without a lock, so the vector must not change while they run.
    running_ = true;
    for (auto& loop : loops_)
        loopThreads_.emplace_back([this, loop = loop.get()] { serveLoop(*loop, false); });
    watchdog_ = std::thread([this] { watchdog(); });
}

void WireServer::openListener() {
    if (isLocalSocket(options_.bindAddress))
        return openLocalListener();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    const bool anyAddress = options_.bindAddress.empty() || options_.bindAddress == "0.0.0.0";
    if (anyAddress)
        hints.ai_family = AF_INET;
    addrinfo* addresses = nullptr;
    const std::string portText = std::to_string(options_.port);
    if (::getaddrinfo(anyAddress ? nullptr : options_.bindAddress.c_str(), portText.c_str(), &hints,
                      &addresses) != 0 ||
        !addresses)
        throw WireError(WireError::Kind::ListenFailed,
                        "Không tìm thấy địa chỉ \"" + options_.bindAddress + "\" để nhận kết nối.");

    int lastError = 0;
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                    address->ai_protocol);
        if (socket < 0) {
            lastError = errno;
            continue;
        }
        // Lets a restarted server bind its port while old connections on it are still in
        // TIME_WAIT.
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket, address->ai_addr, address->ai_addrlen) == 0 && ::listen(socket, SOMAXCONN) == 0) {
            sockaddr_storage bound{};
            socklen_t length = sizeof bound;
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
            char service[NI_MAXSERV] = "";
            ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, nullptr, 0, service, sizeof service,
                          NI_NUMERICSERV);
            boundPort_ = static_cast<std::uint16_t>(std::stoi(service));
            listenSocket_ = socket;
            ::freeaddrinfo(addresses);
            return;
        }
        // Saved at once, because close() may change errno.
        lastError = errno;
        ::close(socket);
    }
    ::freeaddrinfo(addresses);
    throw WireError(WireError::Kind::ListenFailed, "Không mở được cổng " + portText + " để nhận kết nối (" +
                                                       std::string(std::strerror(lastError)) + ").");
}

// A socket file of this user's (its folder keeps other users out): no port to share with another user.
void WireServer::openLocalListener() {
    const std::string& path = options_.bindAddress;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path would leave no room for the terminating zero, which the zeroed
    // structure supplies. On Linux the field has 108 bytes, so 107 characters fit.
    if (path.size() >= sizeof address.sun_path)
        throw WireError(WireError::Kind::ListenFailed, "Đường dẫn ổ cắm quá dài: " + path);
    path.copy(address.sun_path, path.size());
    // One left by a copy that ended without closing it answers nobody.
    struct stat existing {};
    // lstat looks at the name itself and only a socket is removed; a regular file or a symbolic
    // link at that path stays and makes bind fail.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The mode is narrowed before listen, since a socket that does not listen yet refuses
    // connections: nobody gets in under the default permissions.
    if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(path.c_str(), 0600) == 0 && ::listen(socket, SOMAXCONN) == 0) {
        listenSocket_ = socket;
        boundPort_ = 0;
        return;
    }
    const int error = errno;
    if (socket >= 0)
        ::close(socket);
    throw WireError(WireError::Kind::ListenFailed,
                    "Không mở được ổ cắm " + path + " để nhận kết nối (" + std::strerror(error) + ").");
}

// Works in two stages. stopping_ ends accepting and the reading of further requests, while the
// loops go on with active work and waiting replies; closing_ then ends the threads. What is still
// open is closed after the joins, so those onClose_ calls run on the thread that called stop. A
// serving thread must not call stop, as it would have to join itself.
void WireServer::stop() {
    std::lock_guard lifecycle(lifecycle_);
    if (!running_)
        return;
    stopping_ = true;
    for (auto& loop : loops_) {
        try {
            loop->events.unwatchListener(listenSocket_);
        } catch (const std::exception&) {
            // the loop goes soon anyway
        }
    }
    {
        // Handshakes are not requests: they need not finish.
        std::lock_guard lock(admissionMutex_);
        // The sockets are shut, not closed: the loop's thread then meets the end of the stream and
        // closes the connection itself.
        for (auto& [id, weak] : handshaking_)
            if (auto connection = weak.lock())
                connection->channel->shutdownSocket();
    }

    // The loops go on meanwhile: they close idle connections as their peers speak and send what waits.
    {
        std::unique_lock lock(activeMutex_);
        if (!idle_.wait_for(lock, options_.drainTimeout,
                            [this] { return active_ == 0 && waitingReplies_ == 0; })) {
            std::size_t open = 0;
            // This is the one place that holds activeMutex_ and a loop's mutex together. Code that
            // took them in the opposite order could deadlock with it.
            for (auto& loop : loops_) {
                std::lock_guard loopLock(loop->mutex);
                open += loop->connections.size();
                for (auto& [id, connection] : loop->connections)
                    connection->channel->shutdownSocket();
            }
            log("Máy chủ dừng: hết thời gian chờ, cắt " + std::to_string(open) + " kết nối đang xử lý.");
        }
    }
    // Set before the wake-ups, so that a woken thread finds it and returns instead of waiting
    // again.
    closing_ = true;
    for (auto& loop : loops_)
        loop->events.wake();
    {
        std::lock_guard lock(watchdogMutex_);
        watchdogDozing_ = false;
    }
    watchdogWake_.notify_all();
    standInWake_.notify_all();
    for (std::thread& thread : loopThreads_)
        thread.join();
    // The watchdog can add to standIns_ until it ends, so it is joined before that vector is
    // walked.
    watchdog_.join();
    for (std::thread& thread : standIns_)
        thread.join();
    loopThreads_.clear();
    standIns_.clear();
    standInQueue_.clear();
    idleStandIns_ = 0;

    ::close(listenSocket_);
    listenSocket_ = -1;
    // The socket file outlives its descriptor and has to be removed by name.
    if (isLocalSocket(options_.bindAddress))
        ::unlink(options_.bindAddress.c_str());

    // Collected first, because closeConnection takes the loop's mutex and erases from the very map
    // walked here.
    std::vector<ConnectionPtr> remaining;
    for (auto& loop : loops_) {
        std::lock_guard lock(loop->mutex);
        for (auto& [id, connection] : loop->connections)
            remaining.push_back(connection);
    }
    for (const ConnectionPtr& connection : remaining)
        closeConnection(connection);
    loops_.clear();
    running_ = false;
}

void WireServer::serveLoop(Loop& loop, bool standIn) {
    for (;;) {
        bool timedOut = false;
        const std::uint64_t id = loop.events.wait(standIn ? kStandInWaitMs : -1, timedOut);
        if (closing_)
            return;
        if (!timedOut) {
            if (id == EventLoop::kListener)
                acceptPending();
            else if (id != EventLoop::kWake)
                serveEvent(loop, id);
        }
        if (standIn && loop.events.waiting() > 0)
            return; // the loop is attended again
    }
}

// Clearing `armed` under the loop's mutex makes this thread the connection's owner; an id that is
// gone or not armed belongs to a stale event and is dropped. The connection's state chooses the
// step to run, and the result says what to wait for: Request for input, Room for space to send,
// Close for the end.
void WireServer::serveEvent(Loop& loop, std::uint64_t id) {
    ConnectionPtr connection;
    bool established = false;
    {
        std::lock_guard lock(loop.mutex);
        const auto it = loop.connections.find(id);
        if (it == loop.connections.end() || !it->second->armed)
            return; // closed meanwhile as overdue or evicted
        connection = it->second;
        connection->armed = false;
        established = connection->established;
    }
    {
        std::lock_guard lock(activeMutex_);
        // Lowered only after the connection is armed again or closed, so the drain in stop does
        // not end in the middle of a step.
        ++active_;
    }
    // Stays Close if the step throws, so an unexpected failure ends this connection and not the
    // thread.
    Next next = Next::Close;
    try {
        next = !established               ? shakeHands(loop, *connection)
               : connection->replyWaiting ? serveReply(loop, *connection)
                                          : serveRequests(loop, *connection);
    } catch (const std::exception& error) {
        log(std::string("Máy chủ: lỗi không lường trước (") + error.what() + ").");
    }
    trimThreadBuffers();
    if (next != Next::Close) {
        // Held across arming and the setting of `armed`: the event may fire at once in another
        // thread, which then waits for this mutex. Without it that thread could find `armed` still
        // false, drop the event, and leave the connection unserved.
        std::lock_guard lock(loop.mutex);
        try {
            // A stopping server reads no further request; a reply on its way still goes.
            if (stopping_ && next == Next::Request)
                next = Next::Close;
            else if (next == Next::Room)
                loop.events.armOutput(connection->channel->socket(), id);
            else
                loop.events.arm(connection->channel->socket(), id);
            connection->armed = next != Next::Close;
        } catch (const std::exception& error) {
            log(std::string("Máy chủ: lỗi epoll (") + error.what() + ").");
            next = Next::Close;
        }
    }
    if (next == Next::Close)
        closeConnection(connection);
    {
        std::lock_guard lock(activeMutex_);
        --active_;
    }
    idle_.notify_all();
}

// Accepts until the queue is empty. Each socket gets its channel, passes the cap for its address
// and then the cap on handshakes, is counted, and is watched last. A connection refused on the way
// is simply dropped, as no map holds it and nothing has been counted for it yet.
void WireServer::acceptPending() {
    for (;;) {
        const int socket = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            // These concern a single attempt; the queue may hold more connections.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors and the like: let it ease instead of spinning.
                {
                    std::lock_guard lock(admissionMutex_);
                    logLimit(Limit::Descriptors, {});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                log("Máy chủ: không nhận được kết nối (" + std::string(std::strerror(errno)) + ").");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // On EAGAIN the queue is empty, perhaps because another loop's thread took the
            // connection first.
            return;
        }
        auto connection = std::make_shared<Connection>(options_);
        connection->context.peerAddress = TlsChannel::peerAddressOf(socket);
        connection->peerHost = hostOf(connection->context.peerAddress);
        connection->peerOnThisMachine = onThisMachine(connection->peerHost);
        try {
            connection->channel = TlsChannel::fromAccepted(socket, *tls_);
        } catch (const std::exception& error) {
            log("Máy chủ: không tạo được kết nối TLS (" + std::string(error.what()) + ").");
            continue;
        }
        const std::uint64_t id = nextConnectionId_++;
        connection->context.connectionId = id;
        // Dealt in turn, whichever thread accepted: with 4 loops and nextLoop_ at 6 the connection
        // goes to loop 2.
        Loop& loop = *loops_[nextLoop_++ % loops_.size()];
        connection->loop = &loop;
        ConnectionPtr evicted;
        {
            std::lock_guard lock(admissionMutex_);
            // Tested under admissionMutex_, which stop takes after setting stopping_ to shut the
            // handshakes in progress. So a new connection is either registered in time to be shut
            // there or dropped here.
            if (stopping_)
                return; // dropping the connection closes it
            // Looking up a new address creates a count of 0. The refusal below removes it again,
            // so that refused addresses do not pile up in the map.
            std::size_t& fromAddress = byAddress_[connection->peerHost];
            if (fromAddress >= options_.maxConnectionsPerAddress) {
                logLimit(Limit::PerAddress, connection->peerHost);
                continue;
            }
            const auto admission = handshakes_.admit(id, connection->peerHost);
            if (!admission.admitted) {
                if (fromAddress == 0)
                    byAddress_.erase(connection->peerHost);
                logHandshakes(handshakeLog_.record(HandshakeLog::Event::Refused, connection->peerHost));
                continue;
            }
            ++fromAddress;
            // The newcomer got the place of another handshake. That one is only noted here and
            // ended after admissionMutex_ is released, because closeConnection takes the same
            // mutex.
            if (admission.evicted) {
                logHandshakes(handshakeLog_.record(HandshakeLog::Event::Refused, connection->peerHost));
                const auto it = handshaking_.find(*admission.evicted);
                if (it != handshaking_.end()) {
                    evicted = it->second.lock();
                    handshaking_.erase(it);
                }
            }
            handshaking_.emplace(id, connection);
        }
        if (evicted) {
            bool idle = false;
            {
                std::lock_guard lock(evicted->loop->mutex);
                idle = evicted->armed;
                evicted->armed = false;
            }
            // Idle: closed here; being served: its next step finds the socket shut.
            if (idle)
                closeConnection(evicted);
            else
                evicted->channel->shutdownSocket();
        }
        // Watched until its first bytes arrive: a silent peer takes no thread.
        bool watched = false;
        {
            // Entered in the maps before it is watched, since serveEvent drops an event for an id
            // it does not find. The mutex stays held until `armed` is set, for the reason given in
            // serveEvent.
            std::lock_guard lock(loop.mutex);
            connection->due = after(options_.handshakeTimeout);
            connection->dueFor = Due::Handshake;
            loop.connections.emplace(id, connection);
            loop.due.emplace(id, connection);
            try {
                loop.events.watch(connection->channel->socket(), id);
                connection->armed = watched = true;
            } catch (const std::exception& error) {
                log(std::string("Máy chủ: lỗi epoll (") + error.what() + ").");
            }
        }
        // Also gives back the handshake place and the address count taken above.
        if (!watched)
            closeConnection(connection);
    }
}

// Does one step each time bytes arrive. While the handshake is unfinished the connection is armed
// again and its deadline, set at acceptance, stays as it was, so a slow peer gains no time. At the
// end the handshake place is freed and the deadline dropped. A failed handshake leaves its place
// to be freed by closeConnection.
WireServer::Next WireServer::shakeHands(Loop& loop, Connection& connection) {
    try {
        if (!connection.channel->handshakeStep())
            return Next::Request;
    } catch (const WireError& error) {
        log("Từ chối " + describe(connection.context) + ": " + error.what());
        return Next::Close;
    }
    {
        std::lock_guard lock(admissionMutex_);
        handshakes_.release(connection.context.connectionId);
        handshaking_.erase(connection.context.connectionId);
    }
    {
        // closeConnection reads this flag to tell whether the handshake place is still to be given
        // back and whether onClose_ is to be called.
        std::lock_guard lock(loop.mutex);
        connection.established = true;
    }
    connection.sessionlessSince = Clock::now();
    setDue(loop, connection, std::nullopt);
    // Reads on at once: the first request may have arrived with the end of the handshake and lie
    // in the channel's buffer, where the loop would report no new event for it.
    return serveRequests(loop, connection);
}

void WireServer::setDue(Loop& loop, Connection& connection, std::optional<Clock::time_point> due, Due why) {
    // Only a connection's serving thread changes its due time, and only the watchdog reads it: between them
    // the loop's lock, taken only when there is something to change.
    if (connection.due == due && (!due || connection.dueFor == why))
        return;
    std::lock_guard lock(loop.mutex);
    connection.due = due;
    connection.dueFor = why;
    // emplace leaves an existing entry alone, so moving a deadline changes just the two fields
    // above.
    if (due)
        loop.due.emplace(connection.context.connectionId,
                         loop.connections.at(connection.context.connectionId));
    else
        loop.due.erase(connection.context.connectionId);
}

// Answers requests for as long as whole frames are at hand, so several that arrived together are
// served in one turn. Returns Request when a frame is incomplete, Room when a reply has to wait
// for the peer, and Close when the peer has gone, the server is stopping or the transport failed.
WireServer::Next WireServer::serveRequests(Loop& loop, Connection& connection) {
    for (;;) {
        if (stopping_)
            return Next::Close;
        Frame request;
        try {
            // The limits are chosen anew for each read, so a session begun or ended by one request
            // counts from the next.
            const auto arrival = connection.channel->receiveAvailable(
                codec_, request,
                connection.context.session ? options_.sessionFrameLimits : beforeSessionLimits_);
            if (arrival == TlsChannel::Arrival::Closed)
                return Next::Close;
            if (arrival == TlsChannel::Arrival::Incomplete) {
                // The rest of a started frame must come in time; between frames the peer may rest, once it
                // has a session.
                std::optional<Clock::time_point> due;
                Due why = Due::Frame;
                // A frame's deadline is set when its first part is seen and then kept, so sending
                // it byte by byte gains nothing: with a limit of 30 s, a frame begun at second 100
                // must be complete by second 130.
                if (connection.channel->frameStarted())
                    due = connection.due && connection.dueFor == Due::Frame
                              ? *connection.due
                              : after(options_.requestReadTimeout);
                // Without a session the earlier deadline counts: a frame due at second 130 and a
                // session due at second 120 give 120 and Due::Session. Requests that open no
                // session do not move sessionlessSince.
                const auto sessionDue = connection.sessionlessSince + options_.sessionlessTimeout;
                if (!connection.context.session && (!due || sessionDue < *due)) {
                    due = sessionDue;
                    why = Due::Session;
                }
                setDue(loop, connection, due, why);
                return Next::Request;
            }
            // The frame is complete, so no deadline runs while the handler works.
            setDue(loop, connection, std::nullopt);
            const bool gone = answer(connection, request);
            // A connection whose session ended counts its time without one from then.
            if (connection.context.session) {
                connection.hadSession = true;
            } else if (connection.hadSession) {
                connection.hadSession = false;
                connection.sessionlessSince = Clock::now();
            }
            if (!gone) {
                {
                    // Counted while active_ still includes this connection, so stop cannot find
                    // both counts at zero with a reply unsent.
                    std::lock_guard lock(activeMutex_);
                    ++waitingReplies_;
                }
                // Sends the next event to serveReply. No further request is read until this reply
                // has gone, so the outbox never holds more than one reply.
                connection.replyWaiting = true;
                setDue(loop, connection, connection.lastTaken + options_.replyStallTimeout, Due::Reply);
                return Next::Room;
            }
        } catch (const WireError& error) {
            log("Đóng " + describe(connection.context) + ": " + error.what());
            return Next::Close;
        }
    }
}

// Goes on sending when the socket has room again. Bytes taken move the deadline on, so a slow peer
// is kept and only one that takes nothing for replyStallTimeout is cut. Once the outbox is empty,
// requests that came in the meantime are read at once.
WireServer::Next WireServer::serveReply(Loop& loop, Connection& connection) {
    try {
        if (!pump(connection)) {
            setDue(loop, connection, connection.lastTaken + options_.replyStallTimeout, Due::Reply);
            return Next::Room;
        }
    } catch (const WireError& error) {
        log("Đóng " + describe(connection.context) + ": " + error.what());
        return Next::Close;
    }
    endWaitingReply(connection);
    setDue(loop, connection, std::nullopt);
    return serveRequests(loop, connection);
}

// Runs both when a reply has gone and when a connection closes, so it must also work with no reply
// waiting. The flag keeps waitingReplies_ from being lowered twice for one reply.
void WireServer::endWaitingReply(Connection& connection) {
    connection.outbox.clear();
    connection.held.reset();
    if (!connection.replyWaiting)
        return;
    connection.replyWaiting = false;
    {
        std::lock_guard lock(activeMutex_);
        --waitingReplies_;
    }
    // stop may be waiting for this count to reach zero.
    idle_.notify_all();
}

// Returns true when the channel has taken the whole reply and false when part of it waits in the
// outbox. What the handler throws becomes an error reply to the peer, except a WireError other
// than TooLarge, which goes up to serveRequests and closes the connection.
bool WireServer::answer(Connection& connection, const Frame& request) {
    ReplyStream reply(
        codec_, request.op, request.requestId, threadBuffers(),
        [&](std::string_view bytes) { send(connection, bytes); }, !connection.peerOnThisMachine);
    const auto refuse = [&](const std::string& failure) {
        log("Lỗi " + wireOpName(request.op) + " của " + describe(connection.context) + ": " + failure);
        reply.fail(failure);
    };
    try {
        handler_(connection.context, request, reply);
    } catch (const WireError& error) {
        if (error.kind() != WireError::Kind::TooLarge)
            throw; // the reply could not be sent: the connection is lost
        refuse(error.what());
    } catch (const std::exception& error) {
        refuse(error.what());
    } catch (...) {
        refuse("Lỗi không xác định khi xử lý yêu cầu.");
    }
    try {
        // The last part of a reply may be the first to pass the size cap, so the same rule applies
        // here. After refuse the reply has to be finished again to send the error.
        reply.finish();
    } catch (const WireError& error) {
        if (error.kind() != WireError::Kind::TooLarge)
            throw;
        refuse(error.what());
        reply.finish();
    }
    if (connection.outbox.empty())
        return true;
    // The unsent bytes may still need what the handler asked to keep; endWaitingReply lets it go.
    connection.held = reply.takeHeld();
    return false;
}

// Older bytes go first: unless pump empties the outbox, the new ones are put behind them, or the
// peer would get them out of order. If the peer takes 60 of 100 bytes, the other 40 go to the
// outbox and the stall time starts.
void WireServer::send(Connection& connection, std::string_view bytes) {
    if (pump(connection)) {
        // Straight to the peer while it keeps up.
        while (!bytes.empty()) {
            const std::size_t sent = connection.channel->sendAvailable(bytes);
            if (sent == 0)
                break;
            bytes.remove_prefix(sent);
        }
        if (bytes.empty())
            return;
        connection.lastTaken = Clock::now(); // the wait for the peer starts
    }
    connection.outbox.push(bytes);
}

// Returns true once the outbox is empty and false when the channel takes nothing more. Bytes leave
// the outbox only after the channel has taken them, so a partial send loses and repeats nothing.
bool WireServer::pump(Connection& connection) {
    while (!connection.outbox.empty()) {
        const std::size_t sent = connection.channel->sendAvailable(connection.outbox.front());
        if (sent == 0)
            return false;
        connection.outbox.pop(sent);
        connection.lastTaken = Clock::now();
    }
    return true;
}

// Must run once per connection, by its owner, because each run lowers the address count. The
// connection leaves the loop's maps before its channel is destroyed, so stop and the watchdog,
// which walk those maps under the mutex, do not meet one without a channel. onClose_ comes last,
// with the loop, admission and activity mutexes released, and only for a connection whose
// handshake was completed.
void WireServer::closeConnection(const ConnectionPtr& connection) {
    bool established = false;
    {
        std::lock_guard lock(connection->loop->mutex);
        connection->loop->connections.erase(connection->context.connectionId);
        connection->loop->due.erase(connection->context.connectionId);
        established = connection->established;
    }
    {
        std::lock_guard lock(admissionMutex_);
        if (!established) {
            handshakes_.release(connection->context.connectionId);
            handshaking_.erase(connection->context.connectionId);
        }
        const auto it = byAddress_.find(connection->peerHost);
        if (it != byAddress_.end() && --it->second == 0)
            byAddress_.erase(it);
    }
    endWaitingReply(*connection);
    connection->channel.reset();
    if (established && onClose_)
        onClose_(connection->context);
}

// Works in two passes. Under the loop's mutex it picks the armed connections past their deadline
// and clears `armed`, which makes them this thread's own. It logs and closes them after releasing
// the mutex, because closeConnection takes it again. A connection being served is not armed and is
// left alone.
void WireServer::closeOverdue(Loop& loop) {
    const auto now = Clock::now();
    std::vector<ConnectionPtr> overdue;
    {
        std::lock_guard lock(loop.mutex);
        for (auto& [id, connection] : loop.due)
            if (connection->armed && connection->due && *connection->due < now &&
                !(connection->dueFor == Due::Reply && tookMeanwhile(connection->channel->socket())) &&
                !(connection->dueFor == Due::Session && requestWaiting(connection->channel->socket()))) {
                connection->armed = false;
                overdue.push_back(connection);
            }
    }
    for (const ConnectionPtr& connection : overdue) {
        switch (connection->dueFor) {
        case Due::Handshake: {
            std::lock_guard lock(admissionMutex_);
            logHandshakes(handshakeLog_.record(HandshakeLog::Event::TimedOut, connection->peerHost));
            break;
        }
        case Due::Frame:
            log("Đóng " + describe(connection->context) + ": yêu cầu không đến đủ trong thời gian cho phép.");
            break;
        case Due::Session:
        case Due::Reply: {
            std::lock_guard lock(admissionMutex_);
            logLimit(connection->dueFor == Due::Session ? Limit::Sessionless : Limit::StalledReader,
                     connection->peerHost);
            break;
        }
        }
        closeConnection(connection);
    }
}

// The test without the lock spares busy loops the mutex while the watchdog is awake. A doze also
// ends by itself at the next sweep, so a stale value read here delays help by no more than about
// one sweep interval.
void WireServer::nudgeWatchdog() {
    if (!watchdogDozing_.load(std::memory_order_relaxed))
        return;
    {
        std::lock_guard lock(watchdogMutex_);
        watchdogDozing_ = false;
    }
    watchdogWake_.notify_one();
}

void WireServer::watchdog() {
    auto nextSweep = Clock::now() + kSweepInterval;
    auto lastBusy = Clock::now();
    std::unique_lock lock(watchdogMutex_);
    while (!closing_) {
        const auto now = Clock::now();
        for (auto& loop : loops_) {
            if (loop->events.waiting() > 0)
                continue;
            lastBusy = now;
            if (now - loop->events.unattendedSince() < kStandInAfter ||
                now - loop->lastStandIn < kStandInAfter)
                continue;
            loop->lastStandIn = now;
            if (idleStandIns_ == 0 && standIns_.size() >= loops_.size())
                continue; // every stand-in is serving already
            standInQueue_.push_back(loop.get());
            if (idleStandIns_ > 0)
                standInWake_.notify_one();
            else
                standIns_.emplace_back([this] { standIn(); });
        }
        if (now >= nextSweep) {
            // Released for the sweep, because closing connections calls onClose_ and the log, and
            // loop threads need this mutex in nudgeWatchdog.
            lock.unlock();
            for (auto& loop : loops_)
                closeOverdue(*loop);
            {
                std::lock_guard admissionLock(admissionMutex_);
                logHandshakes(handshakeLog_.flush());
                logHandshakes(limitLog_.flush());
            }
            lock.lock();
            nextSweep = now + kSweepInterval;
        }
        if (now - lastBusy < kWatchfulFor) {
            watchdogWake_.wait_for(lock, kWatchInterval);
        } else {
            watchdogDozing_ = true;
            watchdogWake_.wait_until(lock, nextSweep, [this] { return !watchdogDozing_ || closing_; });
            watchdogDozing_ = false;
            // Set even when the doze ran out by itself, so each doze is followed by about a second
            // of close watching.
            lastBusy = Clock::now();
        }
    }
}

// Takes a loop from the queue, serves it until another thread waits there, then comes back for the
// next; the thread ends only when closing_ is set. The mutex is released while serving, so that
// the watchdog can go on.
void WireServer::standIn() {
    std::unique_lock lock(watchdogMutex_);
    for (;;) {
        ++idleStandIns_;
        // A newly started thread finds its loop already queued and does not wait. idleStandIns_
        // counts the threads at this point, which tells the watchdog whether to wake one or start
        // one.
        standInWake_.wait(lock, [this] { return closing_ || !standInQueue_.empty(); });
        --idleStandIns_;
        if (closing_)
            return;
        Loop* loop = standInQueue_.front();
        standInQueue_.pop_front();
        lock.unlock();
        serveLoop(*loop, true);
        lock.lock();
    }
}
