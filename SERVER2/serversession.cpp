#include "serversession.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

std::shared_ptr<ServerSession> SessionRegistry::create(ServerMessages::SessionInfo info) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("RAND_bytes failed");
    static const char* hex = "0123456789abcdef";
    info.token.clear();
    for (unsigned char b : bytes) {
        info.token += hex[b >> 4];
        info.token += hex[b & 15];
    }
    auto session = std::make_shared<ServerSession>(ServerSession{std::move(info)});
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

std::size_t SessionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}
