/*
 * Lends database connections to requests and takes them back through the lease's destructor. The
 * counter open_ covers idle and leased connections as well as those being opened, and is what
 * enforces the limit. One mutex guards the counter, the idle list and the closed flag, while
 * connecting and cleaning run outside it. Leases hold a plain pointer to the pool, so they must
 * end before it does.
 */
#include "pgconnectionpool.h"

PgConnectionPool::PgConnectionPool(std::string conninfo, int maxSize, std::string sessionOptions)
    : conninfo_(std::move(conninfo)), sessionOptions_(std::move(sessionOptions)), maxSize_(maxSize) {}

PgConnectionPool::~PgConnectionPool() {
    close();
}

PgConnectionPool::Lease::~Lease() {
    // A lease that was moved from holds no connection and gives nothing back.
    if (conn_)
        pool_->giveBack(std::move(conn_));
}

PgConnectionPool::Lease PgConnectionPool::acquire(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (closed_)
            throw PgError("Máy chủ ứng dụng đang dừng");
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(conn));
        }
        if (open_ < maxSize_) {
            // The slot is claimed before unlocking, so other threads cannot pass the limit while
            // this one connects.
            ++open_;
            lock.unlock();
            try {
                return Lease(this, std::make_unique<PgConnection>(conninfo_, sessionOptions_));
            } catch (...) {
                lock.lock();
                --open_;
                // The failed attempt freed its slot, so a waiter may try in its place.
                available_.notify_one();
                throw;
            }
        }
        // A timeout counts only if there is still nothing to take; otherwise the loop goes round
        // once more.
        if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= maxSize_)
            throw PgError("Hết thời gian chờ kết nối cơ sở dữ liệu");
    }
}

void PgConnectionPool::giveBack(std::unique_ptr<PgConnection> conn) {
    bool reusable = conn->isOk();
    if (reusable) {
        try {
            // DISCARD ALL is refused inside a transaction block, so an open one must end first.
            if (PQtransactionStatus(conn->raw()) != PQTRANS_IDLE)
                conn->exec("ROLLBACK");
            conn->exec("DISCARD ALL");
        } catch (const PgError&) {
            reusable = false;
        }
    }
    std::lock_guard lock(mutex_);
    if (reusable && !closed_) {
        idle_.push_back(std::move(conn));
    } else {
        --open_;
        conn.reset();
    }
    available_.notify_one();
}

void PgConnectionPool::close() {
    // Declared outside the locked block, so the connections are closed after the mutex is
    // released.
    std::vector<std::unique_ptr<PgConnection>> closing;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        open_ -= static_cast<int>(idle_.size());
        closing.swap(idle_);
        available_.notify_all();
    }
}

void PgConnectionPool::reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

int PgConnectionPool::openCount() const {
    std::lock_guard lock(mutex_);
    return open_;
}
