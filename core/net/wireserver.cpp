/*
 * Moves each connection between one acceptor thread and a pool of workers. A connection marked
 * idle belongs to the acceptor, which polls its socket; once bytes arrive the mark is cleared and
 * one queued task owns it, so its requests stay in order without a lock of their own.
 * acceptPending() admits a connection as idle, shakeHands() advances it until it is established,
 * and serve() answers frames until none is ready and returnToIdle() gives it back.
 * closeConnection() ends each of these paths. mutex_ guards the marks, deadlines and connection
 * map, while network reads, handlers and closing run outside it.
 */
#include "wireserver.h"

#include "tlschannel.h"
#include "tlscontext.h"
#include "wireerror.h"
#include "wirekey.h"
#include "workerpool.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Held by shared pointers in the map, the acceptor's snapshot and the running task, so it outlives
// its removal from the map. The context and channel have no lock: whoever cleared `idle` uses
// them. The exception is shutdownSocket(), which other threads call under mutex_ to make the
// owner's next step fail.
struct WireServer::Connection {
    ConnectionContext context;
    std::unique_ptr<TlsChannel> channel;
    std::string peerHost;     // the address without its port, for the handshake caps
    bool established = false; // handshake done; guarded by the server's mutex
    bool idle = false;        // watched by the acceptor for the next request; guarded by the server's mutex
    // When the handshake or the started frame must be complete; guarded by the server's mutex.
    std::optional<std::chrono::steady_clock::time_point> due;
};

namespace {

std::string describe(const ConnectionContext& context) {
    return "kết nối #" + std::to_string(context.connectionId) + " (" + context.peerAddress + ")";
}

// Counts on the steady clock, so a change of the system time neither shortens nor stretches a
// wait.
Deadline after(std::chrono::milliseconds timeout) {
    return std::chrono::steady_clock::now() + timeout;
}

std::string hostOf(const std::string& peerAddress) {
    const auto colon = peerAddress.rfind(':');
    return colon == std::string::npos ? peerAddress : peerAddress.substr(0, colon);
}

// How often the acceptor looks for overdue handshakes and frames.
constexpr int kSweepMilliseconds = 250;

// After a reply the worker waits this long for the same peer's next request before handing the connection
// back to the acceptor: a client working through small requests is then served without two thread
// hand-overs per request, while an idle or silent peer holds the worker for no longer than this.
constexpr int kLingerMilliseconds = 2;

// A signal restarts the wait with its full length. A hang-up or socket error also counts as
// readable, since poll() reports those unasked; the read that follows then finds out what
// happened.
bool readableWithin(int socket, int milliseconds) {
    pollfd watched{socket, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&watched, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

// options_ is declared before the members built from it, so it already holds the moved values when
// they read it. No socket or thread exists until start().
WireServer::WireServer(WireServerOptions options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)), codec_(options_.maxFrameSize),
      beforeSessionLimits_(options_.maxFrameSizeBeforeSession), handshakes_(options_.maxPendingHandshakes),
      handshakeLog_(options_.handshakeLogInterval) {}

// The threads use this object, and destroying a std::thread that is still joinable would end the
// process.
WireServer::~WireServer() {
    stop();
}

// Called from the acceptor and the workers, at times together and at times with mutex_ held, so
// the callback needs its own locking and must not call stop().
void WireServer::log(const std::string& line) {
    if (log_)
        log_(line);
}

// Everything that can fail while opening comes before the threads start. A throw leaves running_
// false, so start() can be tried again.
void WireServer::start() {
    std::lock_guard lifecycle(lifecycle_);
    if (running_)
        return;
    tls_ =
        std::make_unique<TlsContext>(TlsContext::Role::Server, WireKey::fromPassPhrase(options_.passPhrase));
    openListener();
    wakeEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeEvent_ < 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(listenSocket_);
        listenSocket_ = -1;
        throw WireError(WireError::Kind::ListenFailed,
                        "Không khởi động được máy chủ (" + std::string(std::strerror(error)) + ").");
    }
    // Needed after an earlier stop(): with the flag still set the acceptor would leave in its
    // first pass. No thread is running yet, so mutex_ is not needed.
    stopping_ = false;
    // A count of 0 becomes 1, since a pool without threads would queue tasks and never run them.
    workers_ = std::make_unique<WorkerPool>(options_.workerCount > 0 ? options_.workerCount : 1);
    running_ = true;
    acceptor_ = std::thread([this] { acceptorLoop(); });
}

void WireServer::openListener() {
    if (isLocalSocket(options_.bindAddress))
        return openLocalListener();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    // Both spellings listen on IPv4 only: the null host with AI_PASSIVE yields the wildcard
    // address, and the family is narrowed to AF_INET. Other addresses may resolve to IPv4 or IPv6.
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
    // The first address that can be both bound and listened on wins. If none can, the error
    // reported is that of the last attempt.
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        // Non-blocking, because acceptPending() accepts until the queue is empty; a blocking
        // socket would hang the acceptor there.
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                    address->ai_protocol);
        if (socket < 0) {
            lastError = errno;
            continue;
        }
        // Lets a restarted server bind its port while connections of the previous run are still in
        // TIME_WAIT.
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket, address->ai_addr, address->ai_addrlen) == 0 && ::listen(socket, SOMAXCONN) == 0) {
            // With port 0 the system picks the port, so it is read back from the socket. Going
            // through getnameinfo() handles IPv4 and IPv6 alike, and NI_NUMERICSERV gives digits
            // for std::stoi(), "80" and not "http".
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
    // The path needs room for its closing zero, which the zeroed structure supplies. With Linux's
    // 108-byte sun_path, 107 characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path)
        throw WireError(WireError::Kind::ListenFailed, "Đường dẫn ổ cắm quá dài: " + path);
    path.copy(address.sun_path, path.size());
    // One left by a copy that ended without closing it answers nobody.
    struct stat existing {};
    // Only a socket is removed, and lstat() does not follow a symbolic link. Any other kind of
    // file stays, and bind() then fails because the name is taken.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The mode is set before listen(): until then connection attempts are refused, so nobody gets
    // in under the wider mode that bind() may have given the file.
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

// The order matters: first the flag, so that no new work starts, then the acceptor, then the
// running tasks, and last the connections and descriptors they used. lifecycle_ is held
// throughout, so a start() from another thread waits until all of it is done.
void WireServer::stop() {
    std::lock_guard lifecycle(lifecycle_);
    if (!running_)
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Handshakes are not requests: they need not finish.
        for (auto& [id, connection] : connections_)
            if (!connection->established)
                connection->channel->shutdownSocket();
    }
    wakeAcceptor();
    // Joined before the listening socket is closed, since the acceptor would otherwise poll a
    // descriptor number that may already belong to something else.
    acceptor_.join();
    ::close(listenSocket_);
    listenSocket_ = -1;
    if (isLocalSocket(options_.bindAddress))
        ::unlink(options_.bindAddress.c_str());

    {
        std::unique_lock lock(mutex_);
        // Waiting releases mutex_, which the tasks need in order to finish. At the timeout the
        // sockets are shut, so a worker busy with the network fails soon; a handler that is still
        // computing is not interrupted, and the join below waits for it.
        if (!idleTasks_.wait_for(lock, options_.drainTimeout, [this] { return activeTasks_ == 0; })) {
            log("Máy chủ dừng: hết thời gian chờ, cắt " + std::to_string(connections_.size()) +
                " kết nối đang xử lý.");
            for (auto& [id, connection] : connections_)
                connection->channel->shutdownSocket();
        }
    }
    workers_->join();

    // Copied out first because closeConnection() locks mutex_ itself and erases from the map,
    // which would deadlock or break the loop over it.
    std::vector<ConnectionPtr> remaining;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, connection] : connections_)
            remaining.push_back(connection);
    }
    for (const ConnectionPtr& connection : remaining)
        closeConnection(connection);

    ::close(wakeEvent_);
    wakeEvent_ = -1;
    workers_.reset();
    running_ = false;
}

// Adds one to the event counter, which stays readable until it is read. A wake sent while the
// acceptor is busy elsewhere therefore ends its next poll() at once.
void WireServer::wakeAcceptor() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeEvent_, &one, sizeof one);
}

void WireServer::acceptorLoop() {
    std::vector<pollfd> watched;
    std::vector<ConnectionPtr> idle;
    for (;;) {
        // Rebuilt on each pass: entry 0 is the wake event, entry 1 the listener, and idle[i] sits
        // at entry i + 2. The two vectors must grow together or events would reach the wrong
        // connection.
        watched.assign({pollfd{wakeEvent_, POLLIN, 0}, pollfd{listenSocket_, POLLIN, 0}});
        idle.clear();
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            for (auto& [id, connection] : connections_)
                if (connection->idle) {
                    watched.push_back(pollfd{connection->channel->socket(), POLLIN, 0});
                    idle.push_back(connection);
                }
        }
        // Returns after 250 ms even when nothing happens, so deadlines are checked without any
        // traffic.
        const int ready = ::poll(watched.data(), watched.size(), kSweepMilliseconds);
        closeOverdue();
        if (ready < 0) {
            // The pause keeps a lasting error from turning the loop into a busy one.
            if (errno != EINTR) {
                log("Máy chủ: lỗi poll (" + std::string(std::strerror(errno)) + ").");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            continue;
        }
        if (watched[0].revents) {
            // Reading sets the counter back to zero, so several wakes cost one pass. Left unread,
            // it would make every later poll() return at once.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeEvent_, &count, sizeof count);
        }
        if (watched[1].revents)
            acceptPending();
        for (std::size_t i = 0; i < idle.size(); ++i) {
            if (!watched[i + 2].revents)
                continue;
            bool established = false;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                // acceptPending() may also have evicted it since the snapshot was taken.
                if (!idle[i]->idle)
                    continue; // closed as overdue
                // Cleared before the task is queued. Otherwise the next pass would find the same
                // unread bytes and put a second worker on this connection.
                idle[i]->idle = false;
                established = idle[i]->established;
            }
            if (established)
                submit([this, connection = idle[i]] { serve(connection); });
            else
                submit([this, connection = idle[i]] { shakeHands(connection); });
        }
    }

    // Stopping: connections waiting for their next request get none.
    idle.clear();
    {
        // This list is final: with stopping_ set, returnToIdle() closes connections and marks no
        // more of them idle.
        std::lock_guard lock(mutex_);
        for (auto& [id, connection] : connections_)
            if (connection->idle) {
                connection->idle = false;
                idle.push_back(connection);
            }
    }
    for (const ConnectionPtr& connection : idle)
        closeConnection(connection);
}

// Takes all waiting connections in one go and returns when accept4() has no more. Nothing here
// waits for a peer, so a burst of new connections does not depend on how fast any of them talks.
void WireServer::acceptPending() {
    for (;;) {
        const int socket = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            // A peer that gave up before being accepted says nothing about the next one in the
            // queue.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors and the like: let it ease instead of spinning.
                log("Máy chủ: không nhận được kết nối (" + std::string(std::strerror(errno)) + ").");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return;
        }
        auto connection = std::make_shared<Connection>();
        connection->context.peerAddress = TlsChannel::peerAddressOf(socket);
        connection->peerHost = hostOf(connection->context.peerAddress);
        try {
            connection->channel = TlsChannel::fromAccepted(socket, *tls_);
        } catch (const std::exception& error) {
            log("Máy chủ: không tạo được kết nối TLS (" + std::string(error.what()) + ").");
            continue;
        }
        ConnectionPtr evicted;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return; // dropping the connection closes it
            // Numbered before admission, since the handshake budget tracks connections by this
            // number. A refused connection uses one up too, so the numbers in the log can have
            // gaps.
            connection->context.connectionId = nextConnectionId_++;
            const auto admission = handshakes_.admit(connection->context.connectionId, connection->peerHost);
            if (!admission.admitted) {
                logHandshakesLocked(handshakeLog_.record(HandshakeLog::Event::Refused, connection->peerHost));
                continue; // dropping the connection closes it
            }
            if (admission.evicted) {
                logHandshakesLocked(handshakeLog_.record(HandshakeLog::Event::Refused, connection->peerHost));
                const auto it = connections_.find(*admission.evicted);
                if (it != connections_.end()) {
                    // An idle one has no other owner, so it is taken over here and closed after
                    // the lock is released, because closeConnection() locks mutex_ again.
                    evicted = it->second;
                    // Idle: closed here; in a worker's hands: its next step finds the socket shut.
                    if (!evicted->idle) {
                        evicted->channel->shutdownSocket();
                        evicted.reset();
                    } else {
                        evicted->idle = false;
                    }
                }
            }
            // Watched until its first bytes arrive: a silent peer takes no worker.
            connection->idle = true;
            // Set once for the whole handshake and not renewed by later steps. With the default
            // 5000 ms, a peer sending one byte a second is overdue after 5 s, and the sweep closes
            // it about 250 ms later at most.
            connection->due = after(options_.handshakeTimeout);
            // No wake is needed: this is the acceptor's own thread, and its next pass picks the
            // connection up.
            connections_.emplace(connection->context.connectionId, connection);
        }
        if (evicted)
            closeConnection(evicted);
    }
}

void WireServer::logHandshakesLocked(std::optional<std::string> line) {
    if (line)
        log(*line);
}

// Counted before it is queued, so stop() cannot see zero active tasks while one still waits for a
// worker.
void WireServer::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        ++activeTasks_;
    }
    workers_->submit([this, task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& error) {
            log(std::string("Máy chủ: lỗi không lường trước (") + error.what() + ").");
        }
        {
            std::lock_guard lock(mutex_);
            --activeTasks_;
        }
        idleTasks_.notify_all();
    });
}

void WireServer::shakeHands(const ConnectionPtr& connection) {
    try {
        // False means that the handshake needs more from the peer. The connection goes back to the
        // acceptor with its first deadline still running, and the worker is free.
        if (!connection->channel->handshakeStep()) {
            returnToIdle(connection);
            return;
        }
    } catch (const WireError& error) {
        log("Từ chối " + describe(connection->context) + ": " + error.what());
        closeConnection(connection);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set together with the release of the handshake place: closeConnection() releases it only
        // for connections not yet established, so it is given back once.
        connection->established = true;
        connection->due.reset();
        handshakes_.release(connection->context.connectionId);
    }
    // poll() sees only what the system still holds for the socket. Request bytes that the channel
    // has already read would go unnoticed there until the peer sent more.
    if (connection->channel->hasBufferedData())
        serve(connection);
    else
        returnToIdle(connection);
}

// Looks only at idle connections, because one in a worker's hands may just be completing its
// frame. Clearing `idle` under the lock takes ownership, and closing waits until the lock is
// released.
void WireServer::closeOverdue() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<ConnectionPtr> overdue;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, connection] : connections_)
            if (connection->idle && connection->due && *connection->due < now) {
                connection->idle = false;
                overdue.push_back(connection);
                if (!connection->established)
                    logHandshakesLocked(
                        handshakeLog_.record(HandshakeLog::Event::TimedOut, connection->peerHost));
            }
        logHandshakesLocked(handshakeLog_.flush());
    }
    for (const ConnectionPtr& connection : overdue) {
        if (connection->established)
            log("Đóng " + describe(connection->context) + ": yêu cầu không đến đủ trong thời gian cho phép.");
        closeConnection(connection);
    }
}

// Answers requests for as long as they keep coming. It ends either by giving the connection back
// as idle or by closing it, and must not touch it after returnToIdle(), when another worker may
// already have it.
void WireServer::serve(const ConnectionPtr& connection) {
    bool lingered = true; // no wait before the first read: the acceptor saw bytes arrive
    do {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        Frame request;
        try {
            // The limits are chosen anew for each read, so a handler that sets the context's
            // session raises them from the next frame on.
            const auto arrival = connection->channel->receiveAvailable(
                codec_, request,
                connection->context.session ? options_.sessionFrameLimits : beforeSessionLimits_);
            if (arrival == TlsChannel::Arrival::Closed)
                break;
            // Lingers at most once after each reply, and only between frames. If the bytes that
            // ended the wait still make no complete request, the connection goes to the acceptor
            // instead of waiting here again.
            if (arrival == TlsChannel::Arrival::Incomplete && !lingered &&
                !connection->channel->frameStarted() &&
                readableWithin(connection->channel->socket(), kLingerMilliseconds)) {
                lingered = true;
                continue;
            }
            if (arrival == TlsChannel::Arrival::Incomplete) {
                // The rest of a started frame must come in time; between frames the peer may rest.
                {
                    // Done before returnToIdle(), since the acceptor may act on the deadline at
                    // once. A deadline already set is kept: with the default 10000 ms, a frame
                    // found incomplete at 0 s and still so at 9 s is overdue at 10 s, however
                    // often bytes trickle in.
                    std::lock_guard lock(mutex_);
                    if (!connection->channel->frameStarted())
                        connection->due.reset();
                    else if (!connection->due)
                        connection->due = after(options_.requestReadTimeout);
                }
                returnToIdle(connection);
                return;
            }
            {
                std::lock_guard lock(mutex_);
                connection->due.reset();
            }
            const std::string reply = encodeReply(*connection, request, dispatch(*connection, request));
            // The time for writing starts once the reply is encoded, so a slow handler does not
            // use it up.
            connection->channel->sendEncoded(reply, after(options_.replyWriteTimeout));
            lingered = false;
        } catch (const WireError& error) {
            log("Đóng " + describe(connection->context) + ": " + error.what());
            break;
        }
    } while (true);
    closeConnection(connection);
}

// Turns whatever the handler throws into an error reply, so a failed request costs the peer an
// answer but not its connection.
Frame WireServer::dispatch(Connection& connection, const Frame& request) {
    std::string failure;
    try {
        return handler_(connection.context, request);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Lỗi không xác định khi xử lý yêu cầu.";
    }
    log("Lỗi " + wireOpName(request.op) + " của " + describe(connection.context) + ": " + failure);
    return Frame::errorReply(request, failure);
}

// Overwrites op and request id so that the peer can match the reply to its request. A reply the
// codec refuses is replaced by an error reply; if that cannot be encoded either, the exception
// reaches serve(), which closes the connection.
std::string WireServer::encodeReply(Connection& connection, const Frame& request, Frame reply) {
    reply.op = request.op;
    reply.requestId = request.requestId;
    try {
        return codec_.encode(reply);
    } catch (const WireError& error) {
        log("Lỗi " + wireOpName(request.op) + " của " + describe(connection.context) + ": " + error.what());
        return codec_.encode(Frame::errorReply(request, error.what()));
    }
}

void WireServer::returnToIdle(const ConnectionPtr& connection) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // The check, the mark and the wake share one lock, so stop() cannot slip in between
            // and leave an idle connection that nobody closes. The wake is needed because a poll()
            // already under way does not watch this socket, and its data could wait up to 250 ms.
            connection->idle = true;
            wakeAcceptor();
            return;
        }
    }
    closeConnection(connection);
}

// Called by the connection's current owner, outside mutex_.
void WireServer::closeConnection(const ConnectionPtr& connection) {
    bool established = false;
    {
        std::lock_guard lock(mutex_);
        // Erased before the channel is destroyed: stop() and acceptPending() reach channels
        // through the map under this lock, so what they find there still has one.
        if (connections_.erase(connection->context.connectionId) && !connection->established)
            handshakes_.release(connection->context.connectionId);
        established = connection->established;
    }
    connection->channel.reset();
    // Runs without mutex_ held, so a slow callback does not hold up other connections. The context
    // is still intact, but the channel is already gone.
    if (established && onClose_)
        onClose_(connection->context);
}
