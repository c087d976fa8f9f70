#include "serversession.h"

#include "hexdigest.h"

std::shared_ptr<ServerSession> SessionRegistry::create(ServerMessages::SessionInfo info,
                                                       Clock::time_point now) {
    info.token = randomHex(32);
    auto session = std::make_shared<ServerSession>();
    session->info = std::move(info);
    session->passwordChangeDue = session->info.mustChangePassword;
    {
        std::lock_guard lock(mutex_);
        sweepLocked(now);
        sessions_[session->info.token] = Entry{session, 1, now, {}};
    }
    reportEnded();
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::adopt(ServerMessages::SessionInfo info,
                                                      Clock::time_point expiresAt,
                                                      Clock::time_point lastRequest, bool passwordChangeDue,
                                                      Clock::time_point now) {
    std::shared_ptr<ServerSession> session;
    {
        std::lock_guard lock(mutex_);
        sweepLocked(now);
        auto it = sessions_.find(info.token);
        if (it != sessions_.end()) {
            ++it->second.connections;
            session = it->second.session;
        } else {
            session = std::make_shared<ServerSession>();
            session->info = std::move(info);
            session->expiresAt = expiresAt;
            session->passwordChangeDue = passwordChangeDue;
            session->storedAt = now.time_since_epoch().count();
            sessions_[session->info.token] = Entry{session, 1, lastRequest, {}};
        }
    }
    reportEnded();
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::attach(const std::string& token, Clock::time_point now) {
    std::shared_ptr<ServerSession> session;
    {
        std::lock_guard lock(mutex_);
        sweepLocked(now);
        auto it = sessions_.find(token);
        if (it != sessions_.end()) {
            if (isOverLocked(it->second, now)) {
                endLocked(token);
            } else {
                ++it->second.connections;
                session = it->second.session;
            }
        }
    }
    reportEnded();
    return session;
}

void SessionRegistry::detach(const std::shared_ptr<ServerSession>& session, Clock::time_point now) {
    if (!session)
        return;
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session->info.token);
    if (it == sessions_.end() || it->second.session != session || it->second.connections == 0)
        return;
    if (--it->second.connections == 0)
        it->second.orphanedSince = now;
}

void SessionRegistry::end(const ServerSession& session) {
    session.ended = true;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(session.info.token);
        if (it != sessions_.end() && it->second.session.get() == &session)
            endLocked(session.info.token);
    }
    reportEnded();
}

bool SessionRegistry::touch(const ServerSession& session, Clock::time_point now) {
    bool live = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(session.info.token);
        if (session.ended || it == sessions_.end() || it->second.session.get() != &session) {
            session.ended = true;
        } else if (isOverLocked(it->second, now)) {
            endLocked(session.info.token);
        } else {
            it->second.lastRequest = now;
            live = true;
        }
    }
    reportEnded();
    return live;
}

std::size_t SessionRegistry::size(Clock::time_point now) {
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        lastSweep_ = {};
        sweepLocked(now);
        count = sessions_.size();
    }
    reportEnded();
    return count;
}

std::vector<std::shared_ptr<ServerSession>> SessionRegistry::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<ServerSession>> list;
    for (const auto& [token, entry] : sessions_)
        list.push_back(entry.session);
    return list;
}

bool SessionRegistry::isOverLocked(const Entry& entry, Clock::time_point now) const {
    return entry.session->ended || now - entry.lastRequest >= limits_.idleTimeout ||
           (entry.connections == 0 && now - entry.orphanedSince >= limits_.grace);
}

void SessionRegistry::endLocked(const std::string& token) {
    auto it = sessions_.find(token);
    if (it == sessions_.end())
        return;
    it->second.session->ended = true;
    ended_.push_back(token);
    sessions_.erase(it);
}

void SessionRegistry::sweepLocked(Clock::time_point now) {
    // Often enough to keep the registry small, seldom enough to keep log-ons cheap with many sessions.
    if (lastSweep_ != Clock::time_point{} && now - lastSweep_ < std::chrono::seconds(1))
        return;
    lastSweep_ = now;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (isOverLocked(it->second, now)) {
            it->second.session->ended = true;
            ended_.push_back(it->first);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

void SessionRegistry::reportEnded() {
    std::vector<std::string> tokens;
    {
        std::lock_guard lock(mutex_);
        tokens.swap(ended_);
    }
    if (onEnded_)
        for (const auto& token : tokens)
            onEnded_(token);
}
