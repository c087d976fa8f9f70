#include "serversession.h"

#include <openssl/crypto.h>
#include "hexdigest.h"

#include <stdexcept>

std::shared_ptr<ServerSession> SessionRegistry::create(ServerMessages::SessionInfo info) {
    info.token = randomHex(32);
    auto session = std::make_shared<ServerSession>();
    session->info = std::move(info);
    session->passwordChangeDue = session->info.mustChangePassword;
    std::lock_guard lock(mutex_);
    sessions_[session->info.token] = session;
    return session;
}

std::shared_ptr<ServerSession> SessionRegistry::find(const std::string& token) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, session] : sessions_)
        if (key.size() == token.size() && CRYPTO_memcmp(key.data(), token.data(), key.size()) == 0) return session;
    return nullptr;
}

void SessionRegistry::remove(const std::string& token) {
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
}

std::vector<std::shared_ptr<ServerSession>> SessionRegistry::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<ServerSession>> list;
    for (const auto& [token, session] : sessions_) list.push_back(session);
    return list;
}

std::size_t SessionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}
