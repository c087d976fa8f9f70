#pragma once
#include "pgconnectionpool.h"
#include "serversession.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The sessions of the server kept in the database (kveth.phienlv), so that a restarted server resumes them
// and its clients go on without a new log-on: the SHA-256 of the token (never the token), unit, user, the
// unit's end of the session, the last request (written at most once a minute) and whether the password must
// be changed. The row is the truth: a session whose row went has ended, on every server of the database
// (SessionEndListener). A resumed session reads the user's name and rights again, and a locked or deleted
// user, or one whose password expired since, has none. The store's own writes (an end, a request) go over a
// connection of its own, so that a busy pool never holds them up. Thread-safe.
class SessionStore {
public:
    static constexpr std::chrono::seconds kTouchInterval{60};

    // A stored session as the registry takes it back.
    struct Resumed {
        ServerMessages::SessionInfo info;
        ServerSession::Clock::time_point expiresAt{}; // the epoch: no limit
        ServerSession::Clock::time_point lastRequest{};
        bool passwordChangeDue = false;
    };

    // Its own connection opens with `conninfo` and `sessionOptions`, as the pool's do.
    SessionStore(PgConnectionPool& pool, std::string conninfo, std::string sessionOptions,
                 std::chrono::seconds idleTimeout);

    // At log-on, on the log-on's own connection, in the transaction that accepted it.
    static void save(PgConnection& conn, const ServerMessages::SessionInfo& info,
                     ServerSession::Clock::time_point expiresAt);
    // The live stored session of `token`, or nullopt (a stale row is removed on the way).
    std::optional<Resumed> resume(const std::string& token) const;
    // Records a request when the last record is older than kTouchInterval, or at once with `now` (the
    // password was changed).
    void touch(const ServerSession& session, bool now = false);
    // Records the end of the session of `token`: its row goes. False when the database could not be reached:
    // the row then goes at a later retry().
    bool remove(const std::string& token);
    // Removes the rows of the ends that could not be recorded before.
    void retry();
    // Drops the rows of sessions that ended unseen: idle, past the unit's limit, or of a user whose password
    // has expired since his log-on.
    void purge(PgConnection& conn) const;
    // Of the sessions named by `hashes`, those whose rows are gone.
    static std::vector<std::string> gone(PgConnection& conn, const std::vector<std::string>& hashes);
    // Closes the store's own connection (the server stops).
    void close();

private:
    // Runs `work` on the store's own connection, opened as needed and once more when it was found dead.
    void onOwnConnection(const std::function<void(PgConnection&)>& work);
    void removeAll(const std::vector<std::string>& hashes);

    PgConnectionPool& pool_;
    std::string conninfo_;
    std::string sessionOptions_;
    std::chrono::seconds idleTimeout_;
    std::mutex connectionMutex_;
    std::unique_ptr<PgConnection> own_;
    std::mutex pendingMutex_;
    std::vector<std::string> pending_; // hashes of ends not recorded yet
};
