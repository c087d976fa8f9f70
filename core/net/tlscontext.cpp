/*
 * Sets up an OpenSSL context that speaks only TLS 1.3 with one cipher suite and authenticates by a
 * shared key. The constructor wraps the key in a single SSL_SESSION; the client callback offers it
 * and the server callback returns it when the identity matches. The callbacks are static and find
 * their object through a pointer stored in the context, so the object must keep its address and
 * outlive the handshakes that use it.
 */
#include "tlscontext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr unsigned char kPskIdentity[] = "zared4";
// Leaves out the closing zero, so the identity sent is the 6 characters alone.
constexpr std::size_t kPskIdentityLength = sizeof kPskIdentity - 1;
// The code of the suite named in kCipherSuite; the two have to change together.
constexpr unsigned char kAes256GcmSha384[] = {0x13, 0x02};
constexpr const char* kCipherSuite = "TLS_AES_256_GCM_SHA384";

[[noreturn]] void fail(const char* what) {
    // Takes the oldest error in OpenSSL's queue for this thread. With an empty queue the message
    // carries only `what`.
    const unsigned long code = ERR_get_error();
    char reason[256] = "";
    if (code != 0)
        ERR_error_string_n(code, reason, sizeof reason);
    throw std::runtime_error(std::string("TLS: ") + what + " " + reason);
}

} // namespace

TlsContext::TlsContext(Role role, const WireKey& key) : role_(role) {
    ctx_ = SSL_CTX_new(role == Role::Client ? TLS_client_method() : TLS_server_method());
    if (!ctx_)
        fail("SSL_CTX_new");
    // The destructor does not run for an object whose constructor throws, so the handles are freed
    // here before the exception goes on.
    try {
        if (SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION) != 1 ||
            SSL_CTX_set_max_proto_version(ctx_, TLS1_3_VERSION) != 1 ||
            SSL_CTX_set_ciphersuites(ctx_, kCipherSuite) != 1)
            fail("protocol settings");
        SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_OFF);
        // SSL_write may return after sending part of the data, so its callers must carry on with
        // the rest.
        SSL_CTX_set_mode(ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE);
        // The callbacks receive only the SSL; of() gets from there to this object.
        SSL_CTX_set_app_data(ctx_, this);
        if (role == Role::Client) {
            // Only the key authenticates: a server that offers a certificate instead is refused, whoever
            // signed it.
            SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 0; });
            SSL_CTX_set_psk_use_session_callback(ctx_, &TlsContext::useSession);
        } else {
            // No session tickets are sent, so later connections use the shared key again and not a
            // resumed session.
            SSL_CTX_set_num_tickets(ctx_, 0);
            SSL_CTX_set_psk_find_session_callback(ctx_, &TlsContext::findSession);
        }

        // The cipher object can only be looked up through a connection.
        SSL* probe = SSL_new(ctx_);
        if (!probe)
            fail("SSL_new");
        // The cipher belongs to the library's own table and stays valid after the probe is freed.
        const SSL_CIPHER* cipher = SSL_CIPHER_find(probe, kAes256GcmSha384);
        SSL_free(probe);
        if (!cipher)
            fail("cipher TLS_AES_256_GCM_SHA384");

        // A session used as a key needs all three: the key itself, the cipher, whose digest
        // useSession compares, and the protocol version.
        pskSession_ = SSL_SESSION_new();
        if (!pskSession_ ||
            SSL_SESSION_set1_master_key(pskSession_, key.bytes().data(), key.bytes().size()) != 1 ||
            SSL_SESSION_set_cipher(pskSession_, cipher) != 1 ||
            SSL_SESSION_set_protocol_version(pskSession_, TLS1_3_VERSION) != 1)
            fail("PSK session");
    } catch (...) {
        SSL_SESSION_free(pskSession_);
        SSL_CTX_free(ctx_);
        throw;
    }
}

TlsContext::~TlsContext() {
    SSL_SESSION_free(pskSession_);
    SSL_CTX_free(ctx_);
}

TlsContext* TlsContext::of(SSL* ssl) {
    return static_cast<TlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

int TlsContext::useSession(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength,
                           SSL_SESSION** session) {
    TlsContext* self = of(ssl);
    // OpenSSL may ask again with the digest of the suite it settled on; the key only fits SHA-384.
    if (md && md != SSL_CIPHER_get_handshake_digest(SSL_SESSION_get0_cipher(self->pskSession_))) {
        *session = nullptr;
        // Returning 1 without a session goes on without the key; 0 would break off the handshake.
        return 1;
    }
    // OpenSSL releases the session it is handed, so each use needs its own reference or
    // pskSession_ would be freed too early.
    SSL_SESSION_up_ref(self->pskSession_);
    *session = self->pskSession_;
    *id = kPskIdentity;
    *idLength = kPskIdentityLength;
    return 1;
}

int TlsContext::findSession(SSL* ssl, const unsigned char* identity, std::size_t identityLength,
                            SSL_SESSION** session) {
    TlsContext* self = of(ssl);
    // Comparing the lengths first keeps memcmp within both texts. An unknown identity is reported
    // as no session found, not as an error.
    if (identityLength != kPskIdentityLength || std::memcmp(identity, kPskIdentity, identityLength) != 0) {
        *session = nullptr;
        return 1;
    }
    SSL_SESSION_up_ref(self->pskSession_);
    *session = self->pskSession_;
    return 1;
}
