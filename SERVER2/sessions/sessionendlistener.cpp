/*
 * Runs one background thread that ends sessions in the registry when PostgreSQL notifies that
 * their rows went. start() launches run(), which lets listen() serve one connection at a time and,
 * when that raises, waits a second before the next. stop() sets stopping_ and writes the eventfd,
 * which wakes the poll in waitFor() and makes both loops return. mutex_ guards stopping_ and
 * thread_.
 */
#include "sessionendlistener.h"

#include "serverlog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>

SessionEndListener::SessionEndListener(SessionStore& store, SessionRegistry& registry, std::string conninfo,
                                       std::string sessionOptions)
    : store_(store), registry_(registry), conninfo_(std::move(conninfo)),
      sessionOptions_(std::move(sessionOptions)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_ < 0)
        throw std::runtime_error("Không tạo được eventfd cho việc nghe phiên làm việc kết thúc");
}

SessionEndListener::~SessionEndListener() {
    // The thread has to be joined before the eventfd it polls is closed.
    stop();
    ::close(wake_);
}

void SessionEndListener::start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return;
    stopping_ = false;
    // waitFor() polls the eventfd but never reads it, so the count of an earlier stop() is still
    // there and would make each poll return at once. The first read resets it, the next fails
    // because the descriptor does not block, and the loop ends.
    std::uint64_t drained = 0;
    while (::read(wake_, &drained, sizeof drained) > 0) {
    }
    thread_ = std::thread([this] { run(); });
}

void SessionEndListener::stop() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        stopping_ = true;
        const std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) != sizeof one)
            WriteServerLog("Không báo được việc dừng cho luồng nghe phiên làm việc kết thúc");
        // Moved out under the lock but joined after it: waitFor() needs mutex_ to see stopping_,
        // so a join with the lock held would deadlock.
        thread = std::move(thread_);
    }
    thread.join();
}

bool SessionEndListener::waitFor(int fd, std::chrono::milliseconds timeout) {
    // With `fd` at -1 only the eventfd is polled, which makes the wait a sleep that stop() can cut
    // short.
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd, POLLIN, 0}};
    ::poll(fds, fd < 0 ? 1 : 2, static_cast<int>(timeout.count()));
    std::lock_guard lock(mutex_);
    return !stopping_;
}

void SessionEndListener::run() {
    for (;;) {
        try {
            listen();
            return;
        } catch (const std::exception& e) {
            // Said once for each time the database goes away, not every second.
            if (!away_)
                WriteServerLog(std::string("Mất kết nối nghe phiên làm việc kết thúc: ") + e.what());
            away_ = true;
        }
        if (!waitFor(-1, std::chrono::seconds(1)))
            return;
    }
}

void SessionEndListener::listen() {
    PgConnection conn(conninfo_, sessionOptions_);
    conn.exec(std::string("LISTEN ") + kChannel);
    // LISTEN has to come first: a row deleted during this query then still arrives as a notice,
    // where the other order would leave a gap.
    registry_.forget(SessionStore::gone(conn, registry_.hashes("")));
    if (away_)
        WriteServerLog("Đã nghe lại phiên làm việc kết thúc");
    away_ = false;
    // Notices of this connection's own statements are in already; others wake the wait.
    const auto takeNotices = [&] {
        std::vector<std::string> hashes;
        while (PGnotify* notice = PQnotifies(conn.raw())) {
            hashes.emplace_back(notice->extra);
            PQfreemem(notice);
        }
        if (!hashes.empty())
            registry_.forget(hashes);
    };
    auto purged = std::chrono::steady_clock::time_point{};
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - purged >= kPurgeInterval) {
            store_.purge(conn);
            purged = now;
        }
        store_.retry();
        takeNotices();
        if (!waitFor(PQsocket(conn.raw()), std::chrono::seconds(1)))
            return;
        // PQnotifies() only looks at input libpq has already read, so the socket is read first. A
        // failure here means a broken connection, and the exception sends run() to open another.
        if (!PQconsumeInput(conn.raw()))
            throw PgError(PQerrorMessage(conn.raw()));
        takeNotices();
    }
}
