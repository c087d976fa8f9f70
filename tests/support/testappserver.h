#pragma once
#include "applicationserver.h"
#include "appserverconnection.h"
#include "testcluster.h"

#include <memory>
#include <string>

// The application server on a test database, listening on a free loopback port with its own pass phrase.
// `catalogue` is the statement catalogue it serves (the program's own when null); it must outlive the server.
class TestAppServer {
public:
    static constexpr const char* kPassPhrase = "kiểm-thử";

    explicit TestAppServer(const TestDatabase& db, const StatementCatalogue* catalogue = nullptr);
    ~TestAppServer();

    ApplicationServer& server() { return *server_; }
    ServerEndpoint endpoint() const;
    // A connection logged on as `user` of `unit`.
    std::unique_ptr<AppServerConnection> logOn(const std::string& unit, const std::string& user,
                                               const std::string& password) const;

private:
    std::unique_ptr<ApplicationServer> server_;
};
