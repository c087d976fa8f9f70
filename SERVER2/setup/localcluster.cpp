#include "localcluster.h"

#include "pgconnection.h"
#include "processrunner.h"
#include "searchgrant.h"
#include "systemerrortext.h"

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kServiceUser = "postgres";

bool isRoot() {
    return geteuid() == 0;
}

} // namespace

LocalCluster::LocalCluster(Options options) : options_(std::move(options)) {}

std::string LocalCluster::runAsUser() const {
    return isRoot() ? kServiceUser : std::string();
}

bool LocalCluster::exists() const {
    return fs::exists(fs::path(options_.dataDir) / "PG_VERSION");
}

std::string LocalCluster::logFile() const {
    return (fs::path(options_.dataDir).parent_path() / "postgresql.log").string();
}

void LocalCluster::prepareFolder(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        throw ClusterError("Không tạo được thư mục " + path + ": " + SystemErrorText(ec));
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (isRoot()) {
        if (passwd* pw = getpwnam(kServiceUser)) {
            if (chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw ClusterError("Không đổi được chủ sở hữu thư mục " + path);
            // Root keeps the cluster in its own (XDG) folders: the cluster's account must pass through them.
            try {
                GrantSearchOnPath(fs::path(path).parent_path().string(), pw->pw_uid);
            } catch (const std::runtime_error& e) {
                throw ClusterError(e.what());
            }
        } else {
            throw ClusterError("Không có người dùng hệ thống postgres");
        }
    }
}

void LocalCluster::create() {
    fs::path data(options_.dataDir);
    prepareFolder(data.parent_path().string());
    prepareFolder(options_.dataDir);
    prepareFolder(options_.socketDir);
    auto r = ProcessRunner::run(tool("initdb"),
                                {"-D", options_.dataDir, "-U", options_.superuser, "-E", "UTF8",
                                 "--locale=C.UTF-8", "--auth-local=trust", "--auth-host=scram-sha-256"},
                                runAsUser());
    if (r.exitCode != 0)
        throw ClusterError("initdb thất bại: " + r.output);
    writeSettings();
}

void LocalCluster::writeSettings() const {
    // postgresql.auto.conf style overrides appended to postgresql.conf: the last setting wins.
    std::ofstream conf(options_.dataDir + "/postgresql.conf", std::ios::app);
    conf << "\n# ZARED4 private cluster\n"
         << "port = " << options_.port << "\n"
         << "listen_addresses = '" << (options_.loopback ? "127.0.0.1" : "") << "'\n"
         << "unix_socket_directories = '" << options_.socketDir << "'\n"
         << "unix_socket_permissions = 0700\n"
         << "password_encryption = 'scram-sha-256'\n"
         << "max_connections = 100\n"
         << "shared_buffers = 64MB\n"
         << "fsync = " << (options_.durable ? "on" : "off") << "\n"
         << "synchronous_commit = " << (options_.durable ? "on" : "off") << "\n";
    conf.close();
    // Only our own loopback and socket: no other host may ask. The owner role logs on for a restore only,
    // through the private socket.
    std::ofstream hba(options_.dataDir + "/pg_hba.conf", std::ios::trunc);
    hba << "local all all trust\n"
        << "host all zared4_owner all reject\n"
        << "host all all 127.0.0.1/32 scram-sha-256\n";
}

bool LocalCluster::isRunning() const {
    if (!exists())
        return false;
    auto r = ProcessRunner::run(tool("pg_ctl"), {"status", "-D", options_.dataDir}, runAsUser());
    return r.exitCode == 0;
}

void LocalCluster::start() {
    if (isRunning())
        return;
    prepareFolder(options_.socketDir);
    std::vector<std::string> arguments = {"start", "-w", "-t", "60", "-D", options_.dataDir, "-l", logFile()};
    // A cluster made before it kept to its socket must not take the port that another user's cluster uses.
    if (!options_.loopback)
        arguments.insert(arguments.end(), {"-o", "-c listen_addresses="});
    // Given at each start rather than written once, so that the settings follow the memory the machine has
    // now.
    if (const unsigned long long bytes = sizedToMachine() ? machineMemory() : 0) {
        const Memory memory = memoryFor(bytes);
        arguments.insert(arguments.end(), {"-o", "-c shared_buffers=" + std::to_string(memory.sharedBuffers) +
                                                     "MB -c work_mem=" + std::to_string(memory.workMem) +
                                                     "MB -c effective_cache_size=" +
                                                     std::to_string(memory.effectiveCacheSize) + "MB"});
    }
    auto r = ProcessRunner::run(tool("pg_ctl"), arguments, runAsUser());
    if (r.exitCode != 0) {
        std::string log;
        std::ifstream in(logFile());
        std::string line;
        while (std::getline(in, line))
            log += line + "\n";
        throw ClusterError("Không khởi động được máy chủ dữ liệu: " + r.output + log);
    }
}

void LocalCluster::stop() {
    if (!isRunning())
        return;
    auto r =
        ProcessRunner::run(tool("pg_ctl"), {"stop", "-w", "-m", "fast", "-D", options_.dataDir}, runAsUser());
    if (r.exitCode != 0)
        throw ClusterError("Không dừng được máy chủ dữ liệu: " + r.output);
}

void LocalCluster::ensureRunning() {
    if (!exists())
        create();
    start();
}

std::string LocalCluster::conninfo(const std::string& database, const std::string& role) const {
    return pgConninfo({{"host", options_.socketDir},
                       {"port", std::to_string(options_.port)},
                       {"dbname", database},
                       {"user", role.empty() ? options_.superuser : role},
                       {"connect_timeout", "10"}});
}

bool LocalCluster::sizedToMachine() const {
    return fs::path(options_.dataDir).lexically_normal() ==
           fs::path(PrivateClusterOptions::defaults().dataDir).lexically_normal();
}

LocalCluster::Memory LocalCluster::memoryFor(unsigned long long machineBytes) {
    const long long mb = static_cast<long long>(machineBytes >> 20);
    // The user's desktop runs the program and the office programs beside the database, and the system's file
    // cache holds the rest of the data: an eighth of the memory for PostgreSQL's own cache, not the quarter
    // of a machine given to the database alone.
    const long long shared = std::clamp(mb / 8, 64LL, 4096LL);
    // One user's few sessions each sort or hash in a few steps at once.
    const long long work = std::clamp((mb - shared) / 256, 4LL, 64LL);
    return {shared, work, std::max(mb / 2, 2 * shared)};
}

unsigned long long LocalCluster::machineMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long bytes =
        pages > 0 && pageSize > 0 ? static_cast<unsigned long long>(pages) * pageSize : 0;
    // In a container the control group's limit is what the cluster may really use ("max" when there is none).
    unsigned long long limit = 0;
    if (std::ifstream("/sys/fs/cgroup/memory.max") >> limit && limit > 0 && (bytes == 0 || limit < bytes))
        bytes = limit;
    return bytes;
}

int LocalCluster::freePort() {
    // Ports the kernel hands out for outgoing connections can be taken by any client between this probe and
    // the listener's bind, so the pick is made below that range, at random so that parallel callers differ.
    int ephemeralLow = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralLow;
    const int low = 10000;
    const int high = std::max(low + 1000, ephemeralLow) - 1;
    thread_local std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = std::uniform_int_distribution<int>(low, high)(pick);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            throw ClusterError("socket() failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (bound)
            return port;
    }
    throw ClusterError("Không tìm được cổng trống");
}
