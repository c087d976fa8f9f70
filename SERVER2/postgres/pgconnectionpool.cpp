/*
 * Lends database connections up to a limit, testing idle ones before they go out and cleaning used
 * ones on a background thread. A returned connection goes straight to the idle list if its lease
 * calls it clean, otherwise through the dirty queue and resetLoop(). The counter open_ includes
 * idle, dirty, leased and opening connections and those under test or reset. One sign of a lost
 * connection marks the idle ones as suspect, which earns them a stricter test. The mutex guards
 * this state but is released around network work.
 */
#include "pgconnectionpool.h"

#include <poll.h>

PgConnectionPool::PgConnectionPool(std::string conninfo, int maxSize, std::string sessionOptions)
    : conninfo_(std::move(conninfo)), sessionOptions_(std::move(sessionOptions)), maxSize_(maxSize),
      resetter_([this] { resetLoop(); }) {}

PgConnectionPool::~PgConnectionPool() {
    // Closing empties the dirty queue first, so the thread finds nothing left to reset once
    // stopping_ is set and can be joined.
    close();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dirtyWaiting_.notify_all();
    }
    resetter_.join();
}

PgConnectionPool::Lease::~Lease() {
    if (conn_)
        pool_->giveBack(std::move(conn_), clean_);
}

void PgConnectionPool::Lease::Reconnect() {
    {
        std::lock_guard lock(pool_->mutex_);
        pool_->suspectIdleLocked();
    }
    // The lease keeps its slot, so open_ does not change. If opening throws, the old connection
    // stays in the lease and is dropped on return.
    conn_ = pool_->open();
    clean_ = false;
}

bool PgConnectionPool::isConnectionLost(const PgConnection& conn) {
    return PQstatus(conn.raw()) != CONNECTION_OK;
}

void PgConnectionPool::suspectIdleLocked() {
    for (auto& idle : idle_)
        idle.suspect = true;
}

bool PgConnectionPool::isAlive(const Idle& idle) {
    // Between requests the server has nothing to say; a message or an end of stream waiting on the socket is
    // its last word before it went (a restart tells every backend to go).
    pollfd socket{PQsocket(idle.conn->raw()), POLLIN, 0};
    // Polling with a zero timeout never blocks; any event at all, errors included, counts as a
    // dead connection.
    if (isConnectionLost(*idle.conn) || ::poll(&socket, 1, 0) != 0)
        return false;
    if (!idle.suspect)
        return true;
    try {
        // An empty query is a full round trip to the server, which finds a connection that died
        // without a trace on the socket.
        idle.conn->exec("");
        return true;
    } catch (const PgError&) {
        return false;
    }
}

std::unique_ptr<PgConnection> PgConnectionPool::open() {
    try {
        return std::make_unique<PgConnection>(conninfo_, sessionOptions_);
    } catch (const PgError& e) {
        // A failed connect has no SQLSTATE of its own; 08006 lets callers recognise a connection
        // failure.
        throw PgError(e.what(), "08006");
    }
}

PgConnectionPool::Lease PgConnectionPool::acquire(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (closed_)
            throw PgError("Máy chủ ứng dụng đang dừng");
        while (!idle_.empty()) {
            Idle idle = std::move(idle_.back());
            idle_.pop_back();
            // The test may wait on the network. The connection is off the idle list but still
            // counted, so no other thread can take it or its slot.
            lock.unlock();
            const bool alive = isAlive(idle);
            lock.lock();
            if (alive)
                return Lease(this, std::move(idle.conn));
            // Frees the dead connection's slot; the loop tries the next idle one, and when none is
            // left a new one can be opened.
            --open_;
            suspectIdleLocked();
        }
        if (open_ < maxSize_) {
            ++open_;
            lock.unlock();
            try {
                return Lease(this, open());
            } catch (...) {
                lock.lock();
                --open_;
                available_.notify_one();
                throw;
            }
        }
        // Waking proves nothing by itself, since another thread may have been faster, so the loop
        // checks again until the deadline.
        if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= maxSize_)
            throw PgError("Hết thời gian chờ kết nối cơ sở dữ liệu");
    }
}

void PgConnectionPool::giveBack(std::unique_ptr<PgConnection> conn, bool clean) {
    std::lock_guard lock(mutex_);
    const bool usable = conn->isOk() && !closed_;
    // The lease's word is not enough: a transaction still open sends the connection to the reset
    // as well.
    if (usable && clean && PQtransactionStatus(conn->raw()) == PQTRANS_IDLE) {
        idle_.push_back({std::move(conn)});
        available_.notify_one();
    } else if (usable) {
        dirty_.push_back(std::move(conn));
        dirtyWaiting_.notify_one();
    } else {
        --open_;
        if (!closed_)
            suspectIdleLocked();
        available_.notify_one();
    }
}

void PgConnectionPool::resetLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        dirtyWaiting_.wait(lock, [this] { return stopping_ || !dirty_.empty(); });
        // The wait ended with an empty queue, so stopping_ must be set; queued connections are
        // dealt with before the thread ends.
        if (dirty_.empty())
            return;
        auto conn = std::move(dirty_.front());
        dirty_.pop_front();
        // The reset talks to the server, so it runs unlocked; its slot stays taken meanwhile.
        lock.unlock();
        bool reusable = true;
        try {
            if (PQtransactionStatus(conn->raw()) != PQTRANS_IDLE)
                conn->exec("ROLLBACK");
            conn->exec("DISCARD ALL");
        } catch (const PgError&) {
            reusable = false;
        }
        lock.lock();
        // close() may have run during the reset, so closed_ is looked at again.
        if (reusable && !closed_) {
            idle_.push_back({std::move(conn)});
        } else {
            --open_;
            conn.reset();
        }
        available_.notify_one();
    }
}

void PgConnectionPool::close() {
    // Both lists are declared before the lock and so destroyed after it, which closes the
    // connections with the mutex already free.
    std::vector<Idle> closing;
    std::deque<std::unique_ptr<PgConnection>> closingDirty;
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Leased connections and one under reset stay counted until they come back: with 5 open, 2
    // idle and 1 dirty, 2 remain.
    open_ -= static_cast<int>(idle_.size() + dirty_.size());
    closing.swap(idle_);
    closingDirty.swap(dirty_);
    available_.notify_all();
}

void PgConnectionPool::reopen() {
    // The reset thread outlives close(), so clearing the flag is enough to lend again.
    std::lock_guard lock(mutex_);
    closed_ = false;
}

int PgConnectionPool::openCount() const {
    std::lock_guard lock(mutex_);
    return open_;
}
