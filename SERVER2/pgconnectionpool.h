#pragma once
#include "pgconnection.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The application server's database connections: at most `maxSize` open at once, handed out exclusively.
// A connection comes back clean: any open transaction rolled back and session state (temporary tables,
// settings) discarded, so one request never sees another's. Thread-safe.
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

    private:
        PgConnectionPool* pool_;
        std::unique_ptr<PgConnection> conn_;
    };

    // Every connection opens with `sessionOptions` (see PgConnection).
    PgConnectionPool(std::string conninfo, int maxSize = 20, std::string sessionOptions = {});
    ~PgConnectionPool();

    // Waits up to `wait` for a free connection; throws PgError "Hết thời gian chờ kết nối cơ sở dữ liệu".
    Lease acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    // Closes the idle connections and refuses new leases; leases in use close when returned.
    void close();
    void reopen();
    int openCount() const;

private:
    void giveBack(std::unique_ptr<PgConnection> conn);

    std::string conninfo_;
    std::string sessionOptions_;
    int maxSize_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int open_ = 0;
    bool closed_ = false;
};
