// ZARED4 application server daemon: serves the query service and the file service to the clients of an
// office (serverdb.txt: "SERVERIP:" the database host, "SERVERPORT:" the listening port).
//   zared4-server                          serve until SIGINT/SIGTERM
//   zared4-server --setup                  roles, database, scripts and the first administrator (repeatable)
//   zared4-server --client-settings [FILE [ADDRESS]]   the accountants' client.conf (the machine's by
//   default)
// Settings: the secrets in /etc/zared4/zared4.conf (ZARED4_SETTINGS names another file) over the defaults of
// server.conf beside it. serverdb.txt is read from the settings' folder, else beside the program. State and
// BKRM go to $STATE_DIRECTORY, the daily log to $LOGS_DIRECTORY (systemd sets both; /var/lib/zared4 and
// /var/log/zared4 for root, else the program's data folder); under systemd its lines go to the journal too.
#include "applicationserver.h"
#include "clientsettings.h"
#include "dailylog.h"
#include "databasemigrator.h"
#include "fileservice.h"
#include "installationsettings.h"
#include "localdatabase.h"
#include "serverdbfile.h"
#include "serversetup.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path folderFromEnvironment(const char* name, const fs::path& fallback) {
    // systemd may list several folders separated by ':'; ours is the first.
    if (const char* value = std::getenv(name); value && *value)
        return std::string(value).substr(0, std::string(value).find(':'));
    return fallback;
}

ServerDbFile readServerDb(const InstallationSettings& settings, const fs::path& program) {
    fs::path beside = fs::path(settings.path()).parent_path() / "serverdb.txt";
    if (fs::exists(beside))
        return ServerDbFile::read(beside.string());
    return ServerDbFile::read((program.parent_path() / "serverdb.txt").string());
}

// The service's own folders; a client run as root keeps to its XDG folders, so the two never share one.
fs::path serviceStateFolder() {
    return ::geteuid() == 0 ? fs::path("/var/lib/zared4") : fs::path(LocalCluster::defaultDataRoot());
}

fs::path serviceLogFolder(const fs::path& state) {
    return ::geteuid() == 0 ? fs::path("/var/log/zared4") : state;
}

std::optional<std::string> readHidden(const char* prompt) {
    std::cerr << prompt << std::flush;
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!read)
        return std::nullopt;
    return line;
}

// Asked twice on the terminal, so that a typing slip does not lock the administrator out.
std::optional<std::string> askAdministratorPassword() {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto first = readHidden("Mật khẩu của người quản trị ADMIN (đơn vị DEMO): ");
        if (!first || first->empty())
            return std::nullopt;
        auto second = readHidden("Nhập lại mật khẩu: ");
        if (second && *second == *first)
            return first;
        std::cerr << "Mật khẩu nhập lại không khớp\n";
    }
    return std::nullopt;
}

int setup(InstallationSettings& settings, const ServerDbFile& file, const fs::path& state) {
    ServerSetup serverSetup(settings, file.databaseHost, state.string(), DatabaseMigrator::defaultDbDir());
    // The key first: the service's account, setting up its own cluster, reads root's file but cannot write
    // it.
    const bool newKey = settings.value(InstallationSettings::kWirePassPhrase).empty();
    try {
        settings.secret(InstallationSettings::kWirePassPhrase);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) +
                                 ": chưa có khóa kết nối; hãy chạy trước bằng tài khoản root \"zared4-server "
                                 "--client-settings " +
                                 ClientSettings::kMachineFile + " <địa chỉ máy chủ>\"");
    }
    auto result = serverSetup.run(askAdministratorPassword);
    const std::string database = serverSetup.databaseName();
    std::cout << "Cơ sở dữ liệu " << database << ": áp dụng " << result.scriptsApplied << " tệp lệnh"
              << (result.administratorCreated ? ", đã tạo người quản trị ADMIN của đơn vị DEMO" : "")
              << ".\n";
    // A set-up after a purge finds the kept database: say what it did not do, or the office learns it later.
    if (result.databaseReused)
        std::cout << "Cơ sở dữ liệu " << database
                  << " đã có sẵn: dùng lại nó, với dữ liệu, người sử dụng và mật khẩu của nó.\n";
    if (result.administratorPasswordUnused)
        std::cout << "Mật khẩu trong " << ServerSetup::kPasswordVariable
                  << " KHÔNG được áp dụng: người quản trị ADMIN đã có. Hãy đăng nhập bằng ADMIN với mật khẩu "
                     "đang có rồi đặt mật khẩu mới bằng chức năng \"Đổi mật khẩu\".\n";
    if (newKey)
        std::cout << "Đã tạo khóa kết nối mới (wire.passphrase trong " << settings.path()
                  << "): các máy trạm cần bản sao của nó. Hãy chạy \"zared4-server --client-settings "
                  << ClientSettings::kMachineFile << " <địa chỉ máy chủ>\" rồi chép tệp "
                  << ClientSettings::kMachineFile << " sang từng máy trạm.\n";
    return 0;
}

int clientSettings(InstallationSettings& settings, int argc, char** argv) {
    if (argc > 4) {
        std::cerr << "Cách dùng: zared4-server --client-settings [TỆP [ĐỊA_CHỈ_MÁY_CHỦ]]\n";
        return 2;
    }
    const std::string file = argc > 2 ? argv[2] : ClientSettings::kMachineFile;
    std::string address;
    if (argc > 3) {
        address = argv[3];
    } else {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        address = host;
    }
    ClientSettings::write(file, address, settings.secret(InstallationSettings::kWirePassPhrase));
    std::cout << "Đã ghi " << file << " (máy chủ " << address << ").\n";
    return 0;
}

int serve(InstallationSettings& settings, const ServerDbFile& file, const fs::path& state) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // threads started below inherit the mask

    ServerSetup database(settings, file.databaseHost, state.string(), DatabaseMigrator::defaultDbDir());
    if (database.usesPrivateCluster())
        LocalDatabase::bringUp(database.privateCluster(), database.databaseName());
    fs::create_directories(state / "BKRM");
    ApplicationServerOptions options;
    options.bindAddress = "0.0.0.0";
    options.port = static_cast<std::uint16_t>(file.listenPort);
    options.passPhrase = settings.secret(InstallationSettings::kWirePassPhrase);
    options.databaseConninfo = database.appConninfo();
    options.sessionIdleTimeout =
        ServerSetup::seconds(settings, ServerSetup::kSessionIdle, options.sessionIdleTimeout);
    options.sessionGrace = ServerSetup::seconds(settings, ServerSetup::kSessionGrace, options.sessionGrace);
    options.logonUserFailures =
        ServerSetup::count(settings, ServerSetup::kLogonUserFailures, options.logonUserFailures);
    options.logonAddressFailures =
        ServerSetup::count(settings, ServerSetup::kLogonAddressFailures, options.logonAddressFailures);
    options.logonPause = ServerSetup::seconds(settings, ServerSetup::kLogonPause, options.logonPause);
    options.limits = ServingLimits::read(settings);
    options.limits.spoolFolder = state.string();
    ServingLimits::raiseOpenFileLimit();
    ApplicationServer server(options);
    FileService(server.pool(), {state.string()}).registerWith(server);
    server.start();
    std::cout << "zared4-server: phục vụ trên cổng " << server.port() << " (cơ sở dữ liệu "
              << file.databaseHost << ")\n"
              << std::flush;
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path program = fs::absolute(argv[0]);
    const std::string mode = argc > 1 ? argv[1] : "";
    // systemd names the journal's stream: then the log's lines reach `journalctl -u zared4-server` too.
    const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    try {
        const fs::path state = folderFromEnvironment("STATE_DIRECTORY", serviceStateFolder());
        const fs::path logs = folderFromEnvironment("LOGS_DIRECTORY", serviceLogFolder(state));
        const std::string settingsPath = InstallationSettings::servicePath();
        InstallationSettings settings(settingsPath,
                                      (fs::path(settingsPath).parent_path() / "server.conf").string());
        // The kept days are known before the log is switched on, which removes the older files.
        if (const auto days = SettingsFile::days(InstallationSettings::kLogKeepDays,
                                                 settings.value(InstallationSettings::kLogKeepDays)))
            DailyLog::instance().setKeepDays(*days);
        DailyLog::instance().setMirrorToStandardError(journal);
        fs::create_directories(logs);
        DailyLog::instance().switchOn((logs / program.filename()).string());
        if (mode == "--client-settings")
            return clientSettings(settings, argc, argv);
        const ServerDbFile file = readServerDb(settings, program);
        if (mode == "--setup")
            return setup(settings, file, state);
        if (!mode.empty()) {
            std::cerr << "Cách dùng: zared4-server [--setup | --client-settings [TỆP [ĐỊA_CHỈ_MÁY_CHỦ]]]\n";
            return 2;
        }
        return serve(settings, file, state);
    } catch (const std::exception& e) {
        WriteLog(std::string("zared4-server: ") + e.what());
        if (!journal || !DailyLog::instance().isOn())
            std::cerr << "zared4-server: " << e.what() << "\n";
        return 1;
    }
}
