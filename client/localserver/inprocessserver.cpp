/*
 * Brings up the private database, runs an application server over it in this process, and lets the
 * first administrator be made. The calls have an order: bringUpDatabase leaves the connection
 * string in appConninfo_, startServer needs it and fills server_, and the two administrator calls
 * borrow a connection from that server's pool.
 */
#include "inprocessserver.h"

#include "applicationserver.h"
#include "databasemigrator.h"
#include "fileservice.h"
#include "localcluster.h"
#include "localdatabase.h"
#include "useradminservice.h"

#include <filesystem>
#include <stdexcept>

InProcessServer::InProcessServer(SingleMachineSetup setup, std::string passPhrase, std::string dataFolder)
    : setup_(std::move(setup)), passPhrase_(std::move(passPhrase)), dataFolder_(std::move(dataFolder)) {}

InProcessServer::~InProcessServer() {
    stop();
}

bool InProcessServer::DatabaseExists(const SingleMachineSetup& setup) {
    return LocalCluster(setup.cluster).exists();
}

void InProcessServer::bringUpDatabase() {
    LocalDatabase::bringUp(setup_.cluster, setup_.database);
    appConninfo_ = LocalCluster(setup_.cluster).conninfo(setup_.database, DatabaseMigrator::kAppRole);
}

void InProcessServer::startServer() {
    // An empty connection string is the sign that bringUpDatabase has not completed.
    if (appConninfo_.empty())
        throw std::logic_error("The database of the in-process server has not been brought up");
    UserRuntimeFolder::Prepare(std::filesystem::path(setup_.serverSocket).parent_path().string());
    ApplicationServerOptions options;
    options.bindAddress = setup_.serverSocket;
    options.port = 0;
    options.passPhrase = passPhrase_;
    options.databaseConninfo = appConninfo_;
    // Held in a local until start() returns: if a step throws, server_ is not changed, and
    // isRunning() does not report a half-started server.
    auto server = std::make_unique<ApplicationServer>(options);
    // The file service is registered before the server starts, so no request can arrive ahead of
    // it.
    FileService(server->pool(), {dataFolder_}).registerWith(*server);
    server->start();
    server_ = std::move(server);
}

bool InProcessServer::isRunning() const {
    return server_ && server_->isRunning();
}

// A repeated call does nothing, so the destructor may follow an explicit stop.
void InProcessServer::stop() {
    if (server_)
        server_->stop();
    server_.reset();
}

bool InProcessServer::needsFirstAdministrator() {
    if (!server_)
        throw std::logic_error("The in-process server is not running");
    auto conn = server_->pool().acquire(ApplicationServer::kQueryPoolWait);
    return UserAdminService::needsFirstAdministrator(*conn);
}

void InProcessServer::createFirstAdministrator(const std::string& unit, const std::string& userName,
                                               const std::string& fullName, const std::string& password) {
    if (!server_)
        throw std::logic_error("The in-process server is not running");
    auto conn = server_->pool().acquire(ApplicationServer::kQueryPoolWait);
    UserAdminService::createFirstAdministrator(*conn, unit, userName, fullName, password);
}
