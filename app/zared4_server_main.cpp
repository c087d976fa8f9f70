// ZARED4 application server daemon: serves the query service and the file service to the clients of a LAN
// (serverdb.txt beside the program: "SERVERIP:" the database host, "SERVERPORT:" the listening port).
// The database account and the wire pass phrase are installation settings. Stops on SIGINT/SIGTERM.
#include "applicationserver.h"
#include "dailylog.h"
#include "databasemigrator.h"
#include "fileservice.h"
#include "installationsettings.h"
#include "localdatabase.h"
#include "pgconnection.h"
#include "serverdbfile.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

std::string databaseConninfo(const ServerDbFile& file, InstallationSettings& settings) {
    std::string password = settings.value(InstallationSettings::kDatabasePassword);
    std::string database = settings.value("db.name", "zared4");
    if ((file.databaseHost == "127.0.0.1" || file.databaseHost == "localhost") && password.empty()) {
        // The program's own private cluster on this machine, reached through its socket.
        auto options = LocalCluster::defaultOptions();
        LocalDatabase::bringUp(options, database);
        return LocalCluster(options).conninfo(database, DatabaseMigrator::kAppRole);
    }
    return pgConninfo({{"host", file.databaseHost},
                       {"port", settings.value("db.port", "5433")},
                       {"dbname", database},
                       {"user", settings.value("db.user", DatabaseMigrator::kAppRole)},
                       {"password", password},
                       {"connect_timeout", "10"}});
}

} // namespace

int main(int, char** argv) {
    fs::path program = fs::absolute(argv[0]);
    DailyLog::instance().switchOn(program.string());
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);   // threads started below inherit the mask
    try {
        auto file = ServerDbFile::read((program.parent_path() / "serverdb.txt").string());
        fs::create_directories(program.parent_path() / "BKRM");
        InstallationSettings settings;
        ApplicationServerOptions options;
        options.bindAddress = "0.0.0.0";
        options.port = static_cast<std::uint16_t>(file.listenPort);
        options.passPhrase = settings.secret(InstallationSettings::kWirePassPhrase);
        options.databaseConninfo = databaseConninfo(file, settings);
        ApplicationServer server(options);
        FileService(server.pool(), {program.parent_path().string()}).registerWith(server);
        server.start();
        std::cout << "zared4-server: phục vụ trên cổng " << server.port() << " (cơ sở dữ liệu " << file.databaseHost
                  << ")\n" << std::flush;
        int signal = 0;
        sigwait(&signals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        WriteLog(std::string("zared4-server: ") + e.what());
        std::cerr << "zared4-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
