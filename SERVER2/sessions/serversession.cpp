/*
 * Holds the live sessions by token, with an index from token hash to token and a record of ended
 * hashes, under one mutex that the methods named with Locked expect to be held. Time-outs are
 * found during calls, by sweeps and direct checks, not by a timer. Tokens ended that way queue in
 * ended_ and reach the callback through reportEnded() once the lock is free. The ended flag sits
 * on the shared session object, so connections still holding it see the end after the table entry
 * is gone.
 */
#include "serversession.h"

#include "hexdigest.h"

std::string ServerSession::hashOf(const std::string& token) {
    return digestHex(EVP_sha256(), token);
}

std::string SessionRegistry::newToken() {
    return randomHex(32);
}

std::shared_ptr<ServerSession> SessionRegistry::create(ServerMessages::SessionInfo info,
                                                       Clock::time_point now) {
    auto session = std::make_shared<ServerSession>();
    session->info = std::move(info);
    session->tokenHash = ServerSession::hashOf(session->info.token);
    session->passwordChangeDue = session->info.mustChangePassword;
    session->storedAt = now.time_since_epoch().count();
    {
        std::lock_guard lock(mutex_);
        sweepLocked(now);
        session = insertLocked(std::move(session), now);
    }
    // Reports what the sweep ended, which can be other sessions than this one; this must wait
    // until the lock is released.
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
        // Of two connections resuming the same token, the second finds the first one's session and
        // joins it; its own info, expiry and last request are then ignored.
        auto it = sessions_.find(info.token);
        if (it != sessions_.end()) {
            ++it->second.connections;
            session = it->second.session;
        } else {
            session = std::make_shared<ServerSession>();
            session->info = std::move(info);
            session->tokenHash = ServerSession::hashOf(session->info.token);
            session->expiresAt = expiresAt;
            session->passwordChangeDue = passwordChangeDue;
            session->storedAt = now.time_since_epoch().count();
            // The earlier request time is carried over, so idle time already spent counts: with an
            // eight-hour limit, a session last used seven hours ago has one hour left.
            session = insertLocked(std::move(session), lastRequest);
        }
    }
    reportEnded();
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::insertLocked(std::shared_ptr<ServerSession> session,
                                                             Clock::time_point lastRequest) {
    // Checked under the same lock as the insertion, so a forget() that came before the session was
    // registered still prevents it.
    if (endedHashes_.count(session->tokenHash)) {
        session->ended = true;
        return nullptr;
    }
    tokenByHash_[session->tokenHash] = session->info.token;
    sessions_[session->info.token] = Entry{session, 1, lastRequest, {}};
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::attach(const std::string& token, Clock::time_point now) {
    std::shared_ptr<ServerSession> session;
    {
        std::lock_guard lock(mutex_);
        sweepLocked(now);
        auto it = sessions_.find(token);
        if (it != sessions_.end()) {
            // Sweeps run at most once a second, so a session that is already over can still be in
            // the table and must be refused here.
            if (isOverLocked(it->second, now)) {
                endLocked(it, now, true);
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
    // The identity check keeps an old session object from changing another entry under its token,
    // and the zero check keeps the unsigned count from wrapping around.
    if (it == sessions_.end() || it->second.session != session || it->second.connections == 0)
        return;
    // The grace period starts only with the last connection; if one of two closes, nothing else
    // changes.
    if (--it->second.connections == 0)
        it->second.orphanedSince = now;
}

bool SessionRegistry::end(const ServerSession& session) {
    session.ended = true;
    bool here = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(session.info.token);
        if (it != sessions_.end() && it->second.session.get() == &session) {
            // Not queued for reporting, because this method calls the callback itself to get its
            // answer; queueing would tell it twice.
            endLocked(it, Clock::now(), false);
            here = true;
        }
    }
    reportEnded();
    return !here || !onEnded_ || onEnded_(session.info.token);
}

void SessionRegistry::forget(const std::vector<std::string>& hashes, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (const auto& hash : hashes) {
        auto token = tokenByHash_.find(hash);
        if (token == tokenByHash_.end()) {
            // emplace leaves an existing entry alone, so repeated notices do not extend how long
            // the hash is kept.
            endedHashes_.emplace(hash, now);
            continue;
        }
        auto it = sessions_.find(token->second);
        if (it != sessions_.end())
            endLocked(it, now, false);
    }
}

bool SessionRegistry::touch(const ServerSession& session, Clock::time_point now) {
    bool live = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(session.info.token);
        // An object that is not the one in the table is marked ended as well, so its holder stops
        // using it.
        if (session.ended || it == sessions_.end() || it->second.session.get() != &session) {
            session.ended = true;
        } else if (isOverLocked(it->second, now)) {
            endLocked(it, now, true);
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
        // Clearing the sweep time forces a full sweep, so sessions that timed out are not counted.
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

std::vector<std::string> SessionRegistry::hashes(const std::string& unit) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> list;
    for (const auto& [token, entry] : sessions_)
        if (unit.empty() || entry.session->info.unit == unit)
            list.push_back(entry.session->tokenHash);
    return list;
}

bool SessionRegistry::isOverLocked(const Entry& entry, Clock::time_point now) const {
    // Idle time ends a session even with connections attached, while the grace period applies only
    // with none. By default, a session left by its last connection at second 100 is over from
    // second 160.
    return entry.session->ended || now - entry.lastRequest >= limits_.idleTimeout ||
           (entry.connections == 0 && now - entry.orphanedSince >= limits_.grace);
}

void SessionRegistry::endLocked(std::unordered_map<std::string, Entry>::iterator it, Clock::time_point now,
                                bool report) {
    const auto& session = *it->second.session;
    session.ended = true;
    // The hash is recorded and the index entry removed before the erase below, which may destroy
    // the session that this reference points to.
    endedHashes_[session.tokenHash] = now;
    tokenByHash_.erase(session.tokenHash);
    if (report)
        ended_.push_back(it->first);
    sessions_.erase(it);
}

void SessionRegistry::sweepLocked(Clock::time_point now) {
    // Often enough to keep the registry small, seldom enough to keep log-ons cheap with many sessions.
    if (lastSweep_ != Clock::time_point{} && now - lastSweep_ < std::chrono::seconds(1))
        return;
    lastSweep_ = now;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // Taken before endLocked() erases the current element; erasing from an unordered_map
        // leaves iterators to other elements valid.
        auto next = std::next(it);
        if (isOverLocked(it->second, now))
            endLocked(it, now, true);
        it = next;
    }
    std::erase_if(endedHashes_, [&](const auto& item) { return now - item.second >= limits_.idleTimeout; });
}

void SessionRegistry::reportEnded() {
    std::vector<std::string> tokens;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock gives each queued token to one caller only, even when several
        // threads report at once. The callback then runs unlocked, so it may call the registry
        // without deadlocking.
        tokens.swap(ended_);
    }
    if (onEnded_)
        for (const auto& token : tokens)
            onEnded_(token);
}
