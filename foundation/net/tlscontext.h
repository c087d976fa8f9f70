#pragma once

#include "wirekey.h"

#include <openssl/ssl.h>

#include <cstddef>
#include <ctime>
#include <functional>

// The OpenSSL settings one end of the wire shares between its connections: TLS 1.3 only, the one cipher suite
// TLS_AES_256_GCM_SHA384, authentication by the external pre-shared key alone (no certificates, no session
// tickets). A peer without the same key fails the handshake. Thread-safe once built; it must outlive every
// channel made from it.
class TlsContext {
public:
    enum class Role { Client, Server };
    // Wall-clock seconds that stamp each handshake's key session (tests move it).
    using Clock = std::function<std::time_t()>;

    TlsContext(Role role, const WireKey& key, Clock clock = {});
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    Role role() const { return role_; }
    SSL_CTX* native() const { return ctx_; }

private:
    static int useSession(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength,
                          SSL_SESSION** session);
    static int findSession(SSL* ssl, const unsigned char* identity, std::size_t identityLength,
                           SSL_SESSION** session);
    static TlsContext* of(SSL* ssl);
    // A fresh key session for one handshake: OpenSSL treats a session as expired once its time plus its
    // time-out has passed, so one made at start-up would refuse every peer a few minutes later.
    SSL_SESSION* newPskSession() const;

    Role role_;
    Clock clock_;
    SSL_CTX* ctx_ = nullptr;
    const SSL_CIPHER* cipher_ = nullptr;
    WireKey key_;
};
