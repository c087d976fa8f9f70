/*
 * Runs WireClient against real servers on the loopback: the shared WireTestServer, a port with no
 * listener, and a TLS server that has a certificate but not the key. The fixture gives each of its
 * tests a server of its own, and the client in the test connects to it before calling. The tests
 * tell apart failures that leave the connection usable, such as an error answered by the server or
 * a request too large to send, from those that drop it, such as a time-out or a reply over the
 * cap.
 */
#include "remoteerror.h"
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kConnectTimeout = 30s;
constexpr auto kCallTimeout = 30s;

// The seed is fixed, so each run sends the same bytes; being random they hardly compress, unlike
// the repeated text in the round trip test.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// A loopback port nobody listens on (bound, then released).
std::uint16_t unusedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind lets the system pick a free one, and getsockname then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// Hands back the error of a connect that must fail. If it succeeds, the test is marked failed and
// a ListenFailed error is returned, a kind none of the callers expects, so their comparison fails
// as well.
WireError connectFailure(std::uint16_t port, const std::string& passPhrase, int retries = 0) {
    WireClient client;
    try {
        client.connect("127.0.0.1", port, passPhrase, kConnectTimeout, retries);
    } catch (const WireError& error) {
        EXPECT_FALSE(client.isConnected());
        return error;
    }
    ADD_FAILURE() << "connected";
    return WireError(WireError::Kind::ListenFailed, "");
}

// A TLS 1.3 server that authenticates with a self-signed certificate, as an impostor or an intercepting proxy
// would; it serves one connection.
class CertificateServer {
public:
    CertificateServer() {
        key_ = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key_);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("impostor"), -1, -1, 0);
        // Subject and issuer are the same name and the key signs itself, which makes the
        // certificate self-signed.
        X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
        X509_sign(certificate, key_, EVP_sha256());
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(context_, TLS1_3_VERSION);
        SSL_CTX_use_certificate(context_, certificate);
        SSL_CTX_use_PrivateKey(context_, key_);
        // The context holds its own reference to the certificate, so this one can be released
        // here; key_ is kept until the destructor.
        X509_free(certificate);

        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, since the thread uses the context and the listening socket. The listener
        // already queues connections, so a client may connect before accept is reached.
        thread_ = std::thread([this] {
            const int socket = ::accept(listener_, nullptr, nullptr);
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, socket);
            SSL_accept(ssl);
            SSL_free(ssl);
            ::close(socket);
        });
    }

    ~CertificateServer() {
        // Waits for the one connection to be served: accept blocks until somebody connects, so an
        // instance nobody connects to would hang here. The socket and the context are released
        // only after the thread has stopped using them.
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(context_);
        EVP_PKEY_free(key_);
    }

    std::uint16_t port() const { return port_; }

private:
    EVP_PKEY* key_ = nullptr;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

class WireClientTest : public ::testing::Test {
protected:
    void connect(WireClient& client) {
        client.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, kConnectTimeout);
    }

    // A member of the fixture, so it outlives the clients, which are locals of the test body.
    WireTestServer server;
};

} // namespace

TEST_F(WireClientTest, RoundTripsSmallAndLargePayloads) {
    WireClient client;
    connect(client);
    client.call(WireOp::Logon, "kt", kCallTimeout); // large frames only once logged on
    std::string compressible;
    while (compressible.size() < 8 * 1024 * 1024)
        compressible += "Thuyết minh báo cáo tài chính B04/BCTC | 1.234.567,89 | ";
    // The empty payload is the lower edge; the other sizes run from one short line to a little
    // over 8 MiB.
    for (const std::string& payload :
         {std::string(), std::string("Đơn vị dự toán cấp trên"), compressible, randomBytes(3 * 1024 * 1024)})
        EXPECT_EQ(client.call(WireOp::Ping, payload, kCallTimeout), payload);
}

TEST_F(WireClientTest, ServerErrorReachesTheCallerAndTheConnectionGoesOn) {
    WireClient client;
    connect(client);
    try {
        client.call(WireOp::Call, "Không tìm thấy hàm kveth.pnammoi", kCallTimeout);
        FAIL() << "no error";
    } catch (const RemoteError& error) {
        EXPECT_STREQ(error.what(), "Không tìm thấy hàm kveth.pnammoi");
    }
    // An error answered by the handler is an ordinary reply to the client, so the same connection
    // must carry the next call.
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.call(WireOp::Ping, "còn sống", kCallTimeout), "còn sống");
}

TEST_F(WireClientTest, ConnectionFailuresHaveTheirOwnKinds) {
    const WireError wrongKey = connectFailure(server.port(), "khóa khác");
    EXPECT_EQ(wrongKey.kind(), WireError::Kind::WrongKey);
    // Finding the text at position 0 is a test for a prefix; the rest of the message is free to
    // vary.
    EXPECT_EQ(std::string(wrongKey.what()).rfind("Lỗi kết nối đến máy chủ", 0), 0u) << wrongKey.what();

    const WireError refused = connectFailure(unusedPort(), WireTestServer::kPassPhrase);
    EXPECT_EQ(refused.kind(), WireError::Kind::ConnectFailed);
    EXPECT_EQ(std::string(refused.what()).rfind("Lỗi kết nối đến máy chủ", 0), 0u) << refused.what();

    // WireKey::fromPassPhrase throws std::invalid_argument for an empty phrase; from connect the
    // caller must get a WireError of kind WrongKey instead.
    EXPECT_EQ(connectFailure(server.port(), "").kind(), WireError::Kind::WrongKey);

    // Without the key nobody passes for the server, whatever certificate it shows.
    CertificateServer impostor;
    EXPECT_EQ(connectFailure(impostor.port(), WireTestServer::kPassPhrase).kind(), WireError::Kind::WrongKey);

    // The server is unharmed by the rejected peer.
    WireClient client;
    connect(client);
    EXPECT_EQ(client.call(WireOp::Ping, "x", kCallTimeout), "x");
}

TEST(WireClientRetryTest, RetriesConnectingUntilTheServerListens) {
    const std::uint16_t port = unusedPort();
    std::unique_ptr<WireTestServer> late;
    std::thread starter([&] {
        // The delay leaves the port closed when the client first tries, so connecting depends on
        // the 10 retries.
        std::this_thread::sleep_for(400ms);
        WireServerOptions options;
        options.port = port;
        late = std::make_unique<WireTestServer>(options);
    });
    WireClient client;
    client.connect("127.0.0.1", port, WireTestServer::kPassPhrase, kConnectTimeout, 10);
    // The join comes before the call, so the server is fully built and late is no longer being
    // written by the other thread.
    starter.join();
    EXPECT_EQ(client.call(WireOp::Ping, "muộn", kCallTimeout), "muộn");
}

TEST_F(WireClientTest, ReplyTimeOutDropsTheConnectionAndIsNotRetried) {
    WireClient client;
    connect(client);
    const auto started = std::chrono::steady_clock::now();
    try {
        client.call(WireOp::Query, "700", 200ms);
        FAIL() << "no time-out";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::Timeout);
        // The message gives the caller's own limit in seconds with a decimal comma: 200ms becomes
        // 0,2.
        EXPECT_STREQ(error.what(), "Máy chủ không trả lời trong thời gian cho phép (0,2 giây).");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms) << "the call waited its time";
    EXPECT_FALSE(client.isConnected());
    // After the drop the client does not reconnect by itself; a call without a connection throws.
    EXPECT_THROW(client.call(WireOp::Ping, "", kCallTimeout), WireError);
    EXPECT_TRUE(WireTestServer::eventually([&] { return server.slowStarted == 1; }));
    // Leaves time for a second sending to show up in the counter before it is read again.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(server.slowStarted, 1) << "a request once sent is never sent again";
}

TEST_F(WireClientTest, SizeCapOnEitherSide) {
    // The cap of 65536 bytes belongs to this client; both payloads below are 102400 bytes.
    WireClient client(64 * 1024);
    connect(client);
    try {
        client.call(WireOp::Ping, randomBytes(100 * 1024), kCallTimeout);
        FAIL() << "sent";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::TooLarge);
    }
    EXPECT_TRUE(client.isConnected()) << "nothing was sent";
    EXPECT_EQ(client.call(WireOp::Ping, "nhỏ", kCallTimeout), "nhỏ");

    try {
        // The request is just the text 102400, six bytes, so it is the reply that breaks the cap.
        // By then the reply is on its way, and the client gives up the connection instead of
        // keeping it as it did above.
        client.call(WireOp::Resolve, std::to_string(100 * 1024), kCallTimeout);
        FAIL() << "received";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::TooLarge);
    }
    EXPECT_FALSE(client.isConnected());
}

TEST_F(WireClientTest, OneClientSharedByThreads) {
    WireClient client;
    connect(client);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Thread and round number make each payload unique, and the length grows by 500
                // bytes per thread, so a reply handed to the wrong caller cannot compare equal.
                const std::string payload =
                    std::to_string(t) + "/" + std::to_string(i) + std::string(t * 500, 'a');
                if (client.call(WireOp::Ping, payload, kCallTimeout) == payload)
                    ++good;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, 8 * 25);
}
