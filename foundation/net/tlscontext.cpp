#include "tlscontext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr unsigned char kPskIdentity[] = "zared4";
constexpr std::size_t kPskIdentityLength = sizeof kPskIdentity - 1;
constexpr unsigned char kAes256GcmSha384[] = {0x13, 0x02};
constexpr const char* kCipherSuite = "TLS_AES_256_GCM_SHA384";
// Long enough for any handshake, whatever the clock does meanwhile.
constexpr long kPskSessionLifetime = 24L * 3600;

[[noreturn]] void fail(const char* what) {
    const unsigned long code = ERR_get_error();
    char reason[256] = "";
    if (code != 0)
        ERR_error_string_n(code, reason, sizeof reason);
    throw std::runtime_error(std::string("TLS: ") + what + " " + reason);
}

} // namespace

TlsContext::TlsContext(Role role, const WireKey& key, Clock clock)
    : role_(role), clock_(clock ? std::move(clock) : [] { return std::time(nullptr); }), key_(key) {
    ctx_ = SSL_CTX_new(role == Role::Client ? TLS_client_method() : TLS_server_method());
    if (!ctx_)
        fail("SSL_CTX_new");
    try {
        if (SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION) != 1 ||
            SSL_CTX_set_max_proto_version(ctx_, TLS1_3_VERSION) != 1 ||
            SSL_CTX_set_ciphersuites(ctx_, kCipherSuite) != 1)
            fail("protocol settings");
        SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_OFF);
        // A write the socket could not take is tried again later with the same bytes, which may have moved
        // (the server's reply outbox).
        SSL_CTX_set_mode(ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // A record in one read from the socket, not its header and its body in two.
        SSL_CTX_set_read_ahead(ctx_, 1);
        SSL_CTX_set_app_data(ctx_, this);
        if (role == Role::Client) {
            // Only the key authenticates: a server that offers a certificate instead is refused, whoever
            // signed it.
            SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 0; });
            SSL_CTX_set_psk_use_session_callback(ctx_, &TlsContext::useSession);
        } else {
            SSL_CTX_set_num_tickets(ctx_, 0);
            SSL_CTX_set_psk_find_session_callback(ctx_, &TlsContext::findSession);
        }

        // The cipher object can only be looked up through a connection.
        SSL* probe = SSL_new(ctx_);
        if (!probe)
            fail("SSL_new");
        cipher_ = SSL_CIPHER_find(probe, kAes256GcmSha384);
        SSL_free(probe);
        if (!cipher_)
            fail("cipher TLS_AES_256_GCM_SHA384");
        SSL_SESSION_free(newPskSession()); // fails now rather than at the first handshake
    } catch (...) {
        SSL_CTX_free(ctx_);
        throw;
    }
}

TlsContext::~TlsContext() {
    SSL_CTX_free(ctx_);
}

SSL_SESSION* TlsContext::newPskSession() const {
    SSL_SESSION* session = SSL_SESSION_new();
    if (!session || SSL_SESSION_set1_master_key(session, key_.bytes().data(), key_.bytes().size()) != 1 ||
        SSL_SESSION_set_cipher(session, cipher_) != 1 ||
        SSL_SESSION_set_protocol_version(session, TLS1_3_VERSION) != 1 ||
        SSL_SESSION_set_time(session, static_cast<long>(clock_())) == 0 ||
        SSL_SESSION_set_timeout(session, kPskSessionLifetime) == 0) {
        SSL_SESSION_free(session);
        fail("PSK session");
    }
    return session;
}

TlsContext* TlsContext::of(SSL* ssl) {
    return static_cast<TlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

int TlsContext::useSession(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength,
                           SSL_SESSION** session) {
    TlsContext* self = of(ssl);
    // OpenSSL may ask again with the digest of the suite it settled on; the key only fits SHA-384.
    if (md && md != SSL_CIPHER_get_handshake_digest(self->cipher_)) {
        *session = nullptr;
        return 1;
    }
    try {
        *session = self->newPskSession();
    } catch (const std::exception&) {
        return 0;
    }
    *id = kPskIdentity;
    *idLength = kPskIdentityLength;
    return 1;
}

int TlsContext::findSession(SSL* ssl, const unsigned char* identity, std::size_t identityLength,
                            SSL_SESSION** session) {
    TlsContext* self = of(ssl);
    if (identityLength != kPskIdentityLength || std::memcmp(identity, kPskIdentity, identityLength) != 0) {
        *session = nullptr;
        return 1;
    }
    try {
        *session = self->newPskSession();
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}
