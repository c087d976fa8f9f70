#pragma once
#include "servermessages.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A logged-on user as the server holds it: unit, identity and rights. Connections attach to it by log-on or,
// for further pooled connections of the same client, by its token.
struct ServerSession {
    using Clock = std::chrono::steady_clock;

    ServerMessages::SessionInfo info;
    // The SHA-256 of the token (hex), as the stored row and the servers' notices of ended sessions name it.
    std::string tokenHash;
    // Until the user changes an expired password, the session may do nothing else.
    mutable std::atomic<bool> passwordChangeDue{false};
    // The end of the unit's longest session (usercfg.apptimeout, as SessionLimitRule gives it to the server);
    // the epoch means no limit.
    Clock::time_point expiresAt{};
    // Set once when the session ends (log-out, idle time-out, last connection gone); never cleared.
    mutable std::atomic<bool> ended{false};
    // When the stored copy (SessionStore) last recorded a request, as Clock ticks.
    mutable std::atomic<Clock::rep> storedAt{0};

    static std::string hashOf(const std::string& token);

    bool isAdmin() const { return info.admin || info.dev; }
    bool hasExpired(Clock::time_point now = Clock::now()) const {
        return expiresAt != Clock::time_point{} && now >= expiresAt;
    }
};

struct SessionLimits {
    std::chrono::seconds grace{60};
    std::chrono::seconds idleTimeout{std::chrono::hours(8)};
};

// The sessions of the running server, found by token in constant time. A session lives while connections
// are attached to it and requests keep coming: it ends at log-out (for all its connections at once), when it
// has had no request for `idleTimeout`, or `grace` after its last connection closed (time for a client to
// reconnect); it also ends when its stored row went (forget()). A token that ended is never taken back, even
// should a stored row of it survive: the registry keeps the ended ones for `idleTimeout`, after which no row
// of theirs could be resumed anyway. The ended callback hears of every session that ends here, outside the
// registry's lock, and says whether the end is recorded in the store. Thread-safe; `now` is for tests.
class SessionRegistry {
public:
    using Clock = ServerSession::Clock;

    using Limits = SessionLimits;

    using EndedCallback = std::function<bool(const std::string& token)>;

    explicit SessionRegistry(Limits limits = {}) : limits_(limits) {}

    // Set before any session is made.
    void setEndedCallback(EndedCallback callback) { onEnded_ = std::move(callback); }

    static std::string newToken();
    // A new session (its token from newToken(), its row stored already), attached to the connection that
    // logged on; nullptr when its row went meanwhile.
    std::shared_ptr<ServerSession> create(ServerMessages::SessionInfo info,
                                          Clock::time_point now = Clock::now());
    // Takes back a session of an earlier run of the server (its token in `info`), attached to the connection
    // that asked; the live one when another connection took it back first; nullptr when it ended.
    std::shared_ptr<ServerSession> adopt(ServerMessages::SessionInfo info, Clock::time_point expiresAt,
                                         Clock::time_point lastRequest, bool passwordChangeDue,
                                         Clock::time_point now = Clock::now());
    // Attaches one more connection; nullptr when no live session has the token.
    std::shared_ptr<ServerSession> attach(const std::string& token, Clock::time_point now = Clock::now());
    // A connection of the session closed or left it.
    void detach(const std::shared_ptr<ServerSession>& session, Clock::time_point now = Clock::now());
    // Ends the session for every connection attached to it; true when its end is recorded (the callback said
    // so, or it had ended before).
    bool end(const ServerSession& session);
    // Ends the sessions whose stored rows went, named by token hash, without telling the callback: the store
    // knows. A hash of no session here still keeps its token from being taken back.
    void forget(const std::vector<std::string>& hashes, Clock::time_point now = Clock::now());
    // Records a request; false (and the session ended) when it had idled out or ended before.
    bool touch(const ServerSession& session, Clock::time_point now = Clock::now());

    std::size_t size(Clock::time_point now = Clock::now());
    std::vector<std::shared_ptr<ServerSession>> all() const;
    // The token hashes of the live sessions of `unit` (of every unit when empty).
    std::vector<std::string> hashes(const std::string& unit) const;
    const Limits& limits() const { return limits_; }

private:
    struct Entry {
        std::shared_ptr<ServerSession> session;
        std::size_t connections = 0;
        Clock::time_point lastRequest{};
        Clock::time_point orphanedSince{}; // when the last connection went
    };

    // Adds a session unless its token ended; nullptr then.
    std::shared_ptr<ServerSession> insertLocked(std::shared_ptr<ServerSession> session,
                                                Clock::time_point lastRequest);
    bool isOverLocked(const Entry& entry, Clock::time_point now) const;
    // `report`: tell the callback.
    void endLocked(std::unordered_map<std::string, Entry>::iterator it, Clock::time_point now, bool report);
    void sweepLocked(Clock::time_point now);
    // Tells the callback of the sessions that ended meanwhile; call without holding the lock.
    void reportEnded();

    Limits limits_;
    EndedCallback onEnded_;
    std::vector<std::string> ended_; // guarded by mutex_
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> sessions_;
    std::unordered_map<std::string, std::string> tokenByHash_;
    std::unordered_map<std::string, Clock::time_point> endedHashes_; // hash -> when it ended
    Clock::time_point lastSweep_{};
};
