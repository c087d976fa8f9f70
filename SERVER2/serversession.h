#pragma once
#include "servermessages.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A logged-on user as the server holds it: unit, identity and rights. Connections attach to it by log-on or,
// for further pooled connections of the same client, by its token.
struct ServerSession {
    using Clock = std::chrono::steady_clock;

    ServerMessages::SessionInfo info;
    // Until the user changes an expired password, the session may do nothing else.
    mutable std::atomic<bool> passwordChangeDue{false};
    // The unit's longest session (usercfg.apptimeout); the epoch means no limit.
    Clock::time_point expiresAt{};

    bool isAdmin() const { return info.admin || info.dev; }
    bool hasExpired(Clock::time_point now = Clock::now()) const {
        return expiresAt != Clock::time_point{} && now >= expiresAt;
    }
};

// The sessions of the running server. Thread-safe.
class SessionRegistry {
public:
    std::shared_ptr<ServerSession> create(ServerMessages::SessionInfo info);   // gives it a fresh token
    std::shared_ptr<ServerSession> find(const std::string& token) const;
    void remove(const std::string& token);
    std::size_t size() const;
    std::vector<std::shared_ptr<ServerSession>> all() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ServerSession>> sessions_;
};
