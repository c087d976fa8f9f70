#pragma once
#include "serversession.h"
#include "tallylog.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// How many requests a session and a user may have in progress at once: running, or answered and not yet taken
// whole by the client. So one user's slow or stalled readers, however many sessions and connections he
// opens, take a bounded share of the database connections and of the server's work, and the others are
// served. A request over either cap is refused at once with a Vietnamese message; the refusals are logged as
// one line a minute at most (TallyLog). Thread-safe; must outlive the places it gave.
class StreamQuota {
public:
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // A request's place, given back when its last holder lets it go.
    using Place = std::shared_ptr<void>;
    using LogCallback = std::function<void(const std::string& line)>;

    StreamQuota(std::size_t perSession, std::size_t perUser, LogCallback log = {},
                std::chrono::milliseconds logInterval = std::chrono::minutes(1));

    // A place for a request of `session`; raises Refused when the session or its user holds every one.
    Place enter(const ServerSession& session);

private:
    struct Holder;
    void leave(const std::string& token, const std::string& user);
    void log(std::optional<std::string> line);

    const std::size_t perSession_;
    const std::size_t perUser_;
    LogCallback log_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> bySession_; // by token
    std::map<std::string, std::size_t> byUser_;    // by unit and user name
    TallyLog refusals_;
};
