/*
 * Runs an ApplicationServer inside the test process, from construction to destruction. It is
 * started with port 0, so endpoint() asks the running server for its actual port.
 */
#include "testappserver.h"

TestAppServer::TestAppServer(const TestDatabase& db, const StatementCatalogue* catalogue) {
    ApplicationServerOptions o;
    o.port = 0;
    o.passPhrase = kPassPhrase;
    o.databaseConninfo = db.appConninfo();
    o.catalogue = catalogue;
    server_ = std::make_unique<ApplicationServer>(o);
    server_->start();
}

TestAppServer::~TestAppServer() {
    server_->stop();
}

ServerEndpoint TestAppServer::endpoint() const {
    return {"127.0.0.1", server_->port(), kPassPhrase};
}

// Each call opens a separate connection that the caller owns, so one test can hold several
// sessions at once.
std::unique_ptr<AppServerConnection> TestAppServer::logOn(const std::string& unit, const std::string& user,
                                                          const std::string& password) const {
    auto c = std::make_unique<AppServerConnection>();
    c->connect(endpoint());
    c->logon(unit, user, password);
    return c;
}
