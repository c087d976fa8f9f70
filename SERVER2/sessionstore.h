#pragma once
#include "pgconnectionpool.h"
#include "serversession.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// The sessions of the server kept in the database (kveth.phienlv), so that a restarted server resumes them
// and its clients go on without a new log-on: the SHA-256 of the token (never the token), unit, user, the
// unit's end of the session, the last request (written at most once a minute) and whether the password must
// be changed. A resumed session reads the user's name and rights again, and a locked or deleted user has
// none. Failures to write are logged and left to the next purge: they never stop a request. Thread-safe.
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

    SessionStore(PgConnectionPool& pool, std::chrono::seconds idleTimeout)
        : pool_(pool), idleTimeout_(idleTimeout) {}

    // At log-on, on the log-on's own connection; also drops the rows of sessions that ended unseen.
    void save(PgConnection& conn, const ServerSession& session) const;
    // The live stored session of `token`, or nullopt (a stale row is removed on the way).
    std::optional<Resumed> resume(const std::string& token) const;
    // Records a request when the last record is older than kTouchInterval, or at once with `now` (the
    // password was changed).
    void touch(const ServerSession& session, bool now = false) const;
    void remove(const std::string& token) const;

    static std::string hashOf(const std::string& token);

private:
    PgConnectionPool& pool_;
    std::chrono::seconds idleTimeout_;
};
