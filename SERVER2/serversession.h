#pragma once
#include "servermessages.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// A logged-on user as the server holds it: unit, identity and rights. Connections attach to it by log-on or,
// for further pooled connections of the same client, by its token.
struct ServerSession {
    ServerMessages::SessionInfo info;
    bool isAdmin() const { return info.admin || info.dev; }
};

// The sessions of the running server. Thread-safe.
class SessionRegistry {
public:
    std::shared_ptr<ServerSession> create(ServerMessages::SessionInfo info);   // gives it a fresh token
    std::shared_ptr<ServerSession> find(const std::string& token) const;
    void remove(const std::string& token);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ServerSession>> sessions_;
};
