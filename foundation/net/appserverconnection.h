#pragma once
#include "servermessages.h"
#include "twzkbmmemtable.h"
#include "wireclient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct ServerEndpoint {
    std::string host;
    std::uint16_t port = 0;
    std::string passPhrase;
};

// The client's way to one application server: a small pool of wire connections (at most five), all joined to
// the session of the log-on, so the user-interface thread and a wait dialog's worker can ask at the same
// time. A pooled connection that the server closed meanwhile (a restart of the service) is replaced by a new
// one that joins the session again, waiting some seconds for the server to come back. Errors: RemoteError
// carries the server's text (the request failed, nothing of it was kept); WireError a transport failure (a
// request lost on the way counts as not done). Only connecting is retried; a request once sent is never sent
// again. Thread-safe.
class AppServerConnection {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{6000};
        std::chrono::milliseconds request{30000}; // a single QUERY, RESOLVE, log-on and the like
        std::chrono::milliseconds longWork{
            900000}; // MULTI_QUERY (reports, receiving, server functions), files
    };
    static constexpr int kMaxConnections = 5;

    AppServerConnection() = default;
    ~AppServerConnection();

    // Drops every pooled connection of a previous server, then connects the first one.
    void connect(const ServerEndpoint& endpoint, int retries = 0);
    void disconnect();
    bool isConnected() const;
    const ServerEndpoint& endpoint() const { return endpoint_; }
    void setTimeouts(Timeouts t) { timeouts_ = t; }

    ServerMessages::Hello hello();
    ServerMessages::SessionInfo logon(const std::string& unit, const std::string& userName,
                                      const std::string& password);
    void logout();
    bool isLoggedOn() const;

    // Opens `table` with its SQL and parameters (its rows replace what it held).
    void open(TWzKbmMemTable& table);
    // Runs `table`'s statement without expecting rows.
    void execute(TWzKbmMemTable& table);
    // Runs the tables' statements in order in one request and one transaction; a table whose Tag is not 0 is
    // executed and left closed and empty, the others are opened with their rows. The rows are read as the
    // reply's frames arrive; no table is touched before the whole reply is in, so a failure on the way leaves
    // every table as it was.
    void runTogether(const std::vector<TWzKbmMemTable*>& tables);
    // Writes `table`'s pending changes to its TableName by its KeyFields; on success nothing is pending and
    // inserted rows carry what the database stored (ids). On failure everything stays pending.
    void resolve(TWzKbmMemTable& table);

    // One request on a pooled connection. A request that runs out of time is also stopped on the server.
    std::string call(WireOp op, const std::string& payload, std::chrono::milliseconds timeout);
    // The same, taking the reply frame by frame (WireClient::stream).
    void stream(WireOp op, const std::string& payload, std::chrono::milliseconds timeout,
                const WireClient::FrameSink& onFrame);
    // Asks the server, on a connection of its own, to stop the statements the session runs now (the wait
    // dialog's stop). Returns at once; the stopped request fails with the server's "Đã dừng".
    void requestCancel();

    static ServerMessages::Statement statementOf(const TWzKbmMemTable& table);

private:
    // A pooled connection and the pool generation it belongs to: a connection of an earlier server or session
    // is closed when it comes back, never handed out again.
    struct Lease {
        std::unique_ptr<WireClient> client;
        std::uint64_t generation = 0;
    };
    Lease take();
    void giveBack(Lease lease);
    // Forgets every pooled connection (caller holds the lock).
    void startNewGenerationLocked();
    std::unique_ptr<WireClient> newClient(int retries);

    ServerEndpoint endpoint_;
    Timeouts timeouts_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<WireClient>> idle_;
    int open_ = 0; // connections of the current generation, idle or in use
    std::uint64_t generation_ = 0;
    bool connected_ = false;
    std::string token_;
    std::mutex cancelMutex_;
    std::thread canceller_;
};
