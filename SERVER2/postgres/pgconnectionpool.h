#pragma once
#include "pgconnection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The application server's database connections: at most `maxSize` open at once, handed out exclusively.
// A connection is handed out clean: any open transaction rolled back and session state (temporary tables,
// settings) discarded, so one request never sees another's. Resetting runs on the pool's own thread after
// the connection came back, off the path of the reply; a lease that ran only plain reads (MarkClean) skips
// it. A connection whose server went away (a restart) is dropped when it is handed out: one on which the
// server said anything unasked is gone; and once one connection was found dead, every idle one is asked
// (one round trip) before it is handed out, since a server that vanished without a word leaves no trace on
// the others. Thread-safe.
class PgConnectionPool {
public:
    class Lease {
    public:
        Lease(PgConnectionPool* pool, std::unique_ptr<PgConnection> conn)
            : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = default;
        ~Lease();
        PgConnection& operator*() const { return *conn_; }
        PgConnection* operator->() const { return conn_.get(); }
        // The work on this lease created no temporary objects and changed no settings.
        void MarkClean() { clean_ = true; }
        // Replaces a connection that broke during the request by a new one (the caller repeats its work); the
        // pool's idle connections are then checked before their next use.
        void Reconnect();

    private:
        PgConnectionPool* pool_;
        std::unique_ptr<PgConnection> conn_;
        bool clean_ = false;
    };

    // Every connection opens with `sessionOptions` (see PgConnection).
    PgConnectionPool(std::string conninfo, int maxSize = 20, std::string sessionOptions = {});
    ~PgConnectionPool();

    // Waits up to `wait` for a free connection; throws PgError "Hết thời gian chờ kết nối cơ sở dữ liệu". A
    // connection that cannot be opened raises PgError with libpq's text and SQLSTATE 08006.
    Lease acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    // Closes the idle connections and refuses new leases; leases in use close when returned.
    void close();
    void reopen();
    int openCount() const;

    // True when the connection itself is gone (server restart, network), not just its last statement.
    static bool isConnectionLost(const PgConnection& conn);

private:
    struct Idle {
        std::unique_ptr<PgConnection> conn;
        bool suspect = false; // ask the server before handing it out
    };

    void giveBack(std::unique_ptr<PgConnection> conn, bool clean);
    void resetLoop();
    std::unique_ptr<PgConnection> open();
    // A connection went dead: from now on each idle one is asked before its next use (caller holds the lock).
    void suspectIdleLocked();
    static bool isAlive(const Idle& idle);

    std::string conninfo_;
    std::string sessionOptions_;
    int maxSize_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable dirtyWaiting_;
    std::vector<Idle> idle_;
    std::deque<std::unique_ptr<PgConnection>> dirty_; // waiting for their reset
    int open_ = 0;
    bool closed_ = false;
    bool stopping_ = false;
    std::thread resetter_;
};
