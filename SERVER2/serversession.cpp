#include "serversession.h"

#include "hexdigest.h"

std::shared_ptr<ServerSession> SessionRegistry::create(ServerMessages::SessionInfo info,
                                                       Clock::time_point now) {
    info.token = randomHex(32);
    auto session = std::make_shared<ServerSession>();
    session->info = std::move(info);
    session->passwordChangeDue = session->info.mustChangePassword;
    std::lock_guard lock(mutex_);
    sweepLocked(now);
    sessions_[session->info.token] = Entry{session, 1, now, {}};
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::attach(const std::string& token, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    sweepLocked(now);
    auto it = sessions_.find(token);
    if (it == sessions_.end())
        return nullptr;
    if (isOverLocked(it->second, now)) {
        endLocked(token);
        return nullptr;
    }
    ++it->second.connections;
    return it->second.session;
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
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session.info.token);
    if (it != sessions_.end() && it->second.session.get() == &session)
        endLocked(session.info.token);
}

bool SessionRegistry::touch(const ServerSession& session, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session.info.token);
    if (session.ended || it == sessions_.end() || it->second.session.get() != &session) {
        session.ended = true;
        return false;
    }
    if (isOverLocked(it->second, now)) {
        endLocked(session.info.token);
        return false;
    }
    it->second.lastRequest = now;
    return true;
}

std::size_t SessionRegistry::size(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    lastSweep_ = {};
    sweepLocked(now);
    return sessions_.size();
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
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}
