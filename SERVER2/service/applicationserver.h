#pragma once
#include "deltaresolver.h"
#include "logonservice.h"
#include "pgconnectionpool.h"
#include "runningstatements.h"
#include "serversession.h"
#include "servinglimits.h"
#include "sessionendlistener.h"
#include "sessionstore.h"
#include "statementcatalogue.h"
#include "statementrunner.h"
#include "streamquota.h"
#include "wireserver.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

struct ApplicationServerOptions {
    std::string bindAddress = "127.0.0.1"; // the in-process server listens on loopback only
    std::uint16_t port = 6161;
    std::string passPhrase;       // the installation's wire pass phrase
    std::string databaseConninfo; // as the least-privilege application role
    int poolSize = 20;
    std::string timeZone = "Asia/Ho_Chi_Minh";  // of the timestamps the program shows
    std::chrono::seconds statementTimeout{900}; // a statement running longer is stopped by the database
    std::size_t workers = 16;
    const StatementCatalogue* catalogue = nullptr; // the program's own when null
    // A session without any request for this long ends (the unit's apptimeout is the client's own rule).
    std::chrono::seconds sessionIdleTimeout{std::chrono::hours(8)};
    // How long a session whose last connection closed waits for its client to reconnect.
    std::chrono::seconds sessionGrace{60};
    // Streams per session and user, stalled readers, connections without a session or from one address.
    ServingLimits limits;
    // Password guessing (server.logon.*): this many wrong passwords of one user from one address, or names of
    // no unit or user from one address, and that user there, or that address, waits `logonPause`.
    int logonUserFailures = 5;
    int logonAddressFailures = 20;
    std::chrono::seconds logonPause{30};
    // How long a log-on waits for its turn at the password hash: about as long as a client waits for its
    // answer.
    std::chrono::seconds logonQueueWait{30};
};

// The application server: the query service ("KVE_QUERY": QUERY, MULTI_QUERY, RESOLVE, CANCEL), log-on and
// sessions, over the wire, with a pool of database connections. Nothing but HELLO, LOGON and ATTACH runs
// without a session; sessions are kept in the database too, so that after a restart a client's ATTACH takes
// its session back, and a session that ended on any server of the database (or whose user was deleted, locked
// or given a new password) ends here too. Runs in the client process (single machine) or in the zared4-server
// daemon.
class ApplicationServer {
public:
    // A further operation (the file service) served for logged-on sessions only.
    using Operation = std::function<std::string(const ServerSession&, const std::string& payload)>;

    static constexpr std::chrono::milliseconds kQueryPoolWait{3000};
    static constexpr std::chrono::milliseconds kMultiQueryPoolWait{10000};

    // What every pooled connection is pinned to when it opens, so that a server or database configured
    // otherwise cannot change how dates and numbers travel.
    static std::string sessionOptions(const ApplicationServerOptions& options);
    // The largest request each operation may send once logged on (see FrameLimits).
    static FrameLimits requestLimits();

    explicit ApplicationServer(ApplicationServerOptions options);
    ~ApplicationServer();

    void addOperation(WireOp op, Operation operation); // before start()
    void start();
    // Refuses new requests, lets those in progress finish, closes the database connections.
    void stop();
    bool isRunning() const;
    std::uint16_t port() const;
    PgConnectionPool& pool() { return pool_; }
    SessionRegistry& sessions() { return sessions_; }
    // After a change to the users or the policy of `unit` made on `conn`: drops the stored rows of sessions
    // that ended by it, and ends here at once the sessions of the unit whose rows went.
    void settleSessions(PgConnection& conn, const std::string& unit);

private:
    void handle(ConnectionContext& context, const Frame& request, ReplyStream& reply);
    // Writes the reply's payload; raises on failure (handle() turns it into the user's text).
    void dispatch(ConnectionContext& context, const Frame& request, ReplyStream& reply);
    // The connection's session, refused when there is none, when it has outlived the unit's limit, or while
    // its password must be changed (only the change itself and the policy may run then).
    const ServerSession& requireSession(ConnectionContext& context, WireOp op);
    static std::shared_ptr<ServerSession> sessionOf(const ConnectionContext& context);
    // Runs a request's database work on a pooled connection; when the connection turns out dead before
    // anything was kept or sent, once more on a new one.
    void onFreshConnection(WireOp op, const ServerSession& session, std::chrono::milliseconds wait,
                           ReplyStream& reply, const std::function<void(PgConnectionPool::Lease&)>& work);

    ApplicationServerOptions options_;
    const StatementCatalogue& catalogue_;
    PgConnectionPool pool_;
    SessionRegistry sessions_;
    SessionStore sessionStore_;
    SessionEndListener sessionEnds_;
    LogonThrottle throttleByAddress_;
    LogonThrottle throttleByUser_;
    LogonService logonService_;
    StatementRunner runner_;
    DeltaResolver resolver_;
    RunningStatements running_;
    StreamQuota streams_;
    std::map<WireOp, Operation> operations_;
    std::unique_ptr<WireServer> wire_;
};
