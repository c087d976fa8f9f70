// Speed of the application server against plain libpq on the same data, both warm, runs interleaved. The
// server runs in a process of its own (as zared4-server does), so that its memory is its own:
//  - fetch: N statement lines of kveth.b0tc (39 columns), (a) with libpq reading every value (PQgetvalue and
//    its length, nothing stored: the floor any client pays), (b) the same storing each value as a string, and
//    (c) through the server with MULTI_QUERY into a memory table; min, median and max of 7 runs, the ratios
//    (c)/(a) and (c)/(b), and the client's memory for the fetched table;
//  - the server's memory during a fetch of 1,000,000 lines, above what it held idle before;
//  - small requests: one-row QUERY round trips per second with 1, 8 and 32 clients at once, against the same
//    statement with libpq, then the same with 1,000 idle connections open to the server beside them;
//  - log-ons: 100 users logging on at once with the program's password hash, each on a connection of its own
//    made beforehand: how many got in, the time until the last did, and each one's wait.
// Run it on all cores and pinned (taskset -c 0,1 build/bench/server_bench). Arguments: row counts of the
// fetch (default 200000; e.g. "20000 1000000" for the per-row scaling). --small: 300 rows, 1 and 4 clients
// beside 20 idle connections, one round of each, 8 log-ons.
#include "benchsupport.h"
#include "decodethreads.h"
#include "passwordhasher.h"
#include "wireclient.h"

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

namespace {

constexpr const char* kSelect =
    "SELECT * FROM kveth.b0tc WHERE ma_dv2 = :pma_dv2 AND nam = :pnam ORDER BY id";
constexpr const char* kSelectLibpq = "SELECT * FROM kveth.b0tc WHERE ma_dv2 = $1 AND nam = $2 ORDER BY id";
constexpr const char* kOneRow = "SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2";
constexpr const char* kOneRowLibpq = "SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = $1";

// The bench's own statements, in the server's catalogue and in the client's rights.
const StatementCatalogue& catalogue() {
    static const StatementCatalogue statements(
        {std::string("-- @name lines: lines\n") + kSelect + "\n-- @name oneRow: one row\n" + kOneRow + "\n"});
    return statements;
}

int runs() {
    return BenchMode::runs(7);
}
int rateRounds() {
    return BenchMode::runs(3);
}
int idleConnections() {
    return BenchMode::pick(1000, 20);
}
std::chrono::milliseconds rateWindow() {
    return std::chrono::milliseconds(BenchMode::pick(1500, 200));
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Bytes the heap hands out at the moment, in every arena (what a table keeps, whatever was freed before).
double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A field of /proc/<pid>/status in MiB.
double statusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return -1;
}

void printStats(const char* label, Spread s, const char* unit) {
    std::printf("  %-40s min %9.3f  median %9.3f  max %9.3f %s\n", label, s.min, s.median, s.max, unit);
}

// (a) Every value read, nothing kept: the least any client of libpq does with a result.
void readWithLibpq(PgConnection& conn, int expected) {
    auto r = conn.execOne(kSelectLibpq, {"DV1", "2025"});
    PGresult* result = r.get();
    std::size_t bytes = 0;
    for (int row = 0; row < r.rows(); ++row)
        for (int col = 0; col < r.columns(); ++col)
            if (!PQgetisnull(result, row, col))
                bytes += static_cast<std::size_t>(PQgetlength(result, row, col)) +
                         static_cast<unsigned char>(PQgetvalue(result, row, col)[0]);
    if (r.rows() != expected || bytes == 0)
        throw std::runtime_error("libpq fetched the wrong row count");
}

// (b) The same, each value stored as a string.
void storeWithLibpq(PgConnection& conn, int expected) {
    auto r = conn.execOne(kSelectLibpq, {"DV1", "2025"});
    std::vector<std::vector<std::optional<std::string>>> rows(static_cast<std::size_t>(r.rows()));
    for (int row = 0; row < r.rows(); ++row) {
        auto& values = rows[static_cast<std::size_t>(row)];
        values.reserve(static_cast<std::size_t>(r.columns()));
        for (int col = 0; col < r.columns(); ++col)
            values.push_back(r.isNull(row, col) ? std::nullopt
                                                : std::optional<std::string>(r.value(row, col)));
    }
    if (r.rows() != expected)
        throw std::runtime_error("libpq fetched the wrong row count");
}

void loadLines(const BenchDatabase& bench, int rows) {
    PgConnection admin(bench.superuserConninfo());
    admin.exec("TRUNCATE kveth.b0tc");
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ten_hieu, chitiet, so_dau, so_cuoi) "
        "SELECT 'DV1', 2025, 0, 'DV' || (g % 50), 'B01TC', lpad((g % 400)::text, 3, '0'), "
        "'Chỉ tiêu số ' || g, 'C', g * 1000.25, g * 2000.5 FROM generate_series(1, " +
        std::to_string(rows) + ") g");
    admin.exec("VACUUM ANALYZE kveth.b0tc");
}

void fetchServed(AppServerConnection& connection, int rows) {
    TWzMultiQueryClient client;
    client.Client = &connection;
    TWzKbmMemTable lines;
    lines.SetStatement("lines", kSelect);
    lines.ParamByName("pnam").setValue(2025);
    client.GetMultiQueryData({&lines});
    expect(lines.RecordCount() == rows, "the server fetched the wrong row count");
}

void benchFetch(const BenchDatabase& bench, AppServerConnection& connection, int rows) {
    loadLines(bench, rows);
    PgConnection plain(bench.appConninfo());
    readWithLibpq(plain, rows); // warm all three
    storeWithLibpq(plain, rows);
    fetchServed(connection, rows);
    std::vector<double> a, b, c;
    for (int run = 0; run < runs(); ++run) {
        auto start = BenchClock::now();
        readWithLibpq(plain, rows);
        a.push_back(secondsSince(start));
        start = BenchClock::now();
        storeWithLibpq(plain, rows);
        b.push_back(secondsSince(start));
        start = BenchClock::now();
        fetchServed(connection, rows);
        c.push_back(secondsSince(start));
    }
    // Memory: what the fetched table keeps on the client's heap.
    const double before = heapInUseMiB();
    TWzKbmMemTable kept;
    kept.SetStatement("lines", kSelect);
    kept.ParamByName("pnam").setValue(2025);
    TWzMultiQueryClient client;
    client.Client = &connection;
    client.GetMultiQueryData({&kept});
    const double growth = heapInUseMiB() - before;

    const Spread sa = spreadOf(a), sb = spreadOf(b), sc = spreadOf(c);
    std::printf("fetch of %d lines x 39 columns\n", rows);
    printStats("(a) libpq reading every value", sa, "s");
    printStats("(b) libpq storing every value as a string", sb, "s");
    printStats("(c) server MULTI_QUERY into a memory table", sc, "s");
    std::printf("  ratio of medians (c)/(a) %.2f, (c)/(b) %.2f\n", sc.median / sa.median,
                sc.median / sb.median);
    std::printf("  per line: (a) %.2f us  (c) %.2f us; memory table %.1f MiB (%.0f bytes a line)\n",
                sa.median / rows * 1e6, sc.median / rows * 1e6, growth, growth * 1024 * 1024 / rows);
}

void benchServerMemory(const BenchDatabase& bench, AppServerConnection& connection, pid_t server) {
    const int rows = BenchMode::pick(1000000, 300), fetches = BenchMode::runs(3);
    loadLines(bench, rows);
    const double idle = statusMiB(server, "VmRSS");
    std::ofstream("/proc/" + std::to_string(server) + "/clear_refs") << "5";
    std::vector<double> times;
    for (int run = 0; run < fetches; ++run) {
        const auto start = BenchClock::now();
        fetchServed(connection, rows);
        times.push_back(secondsSince(start));
    }
    const double peak = statusMiB(server, "VmHWM");
    const Spread s = spreadOf(times);
    std::printf(
        "server memory during %d fetches of %d lines (%.2f / %.2f / %.2f s): idle before %.1f MiB, peak "
        "%.1f MiB, %.1f MiB above idle\n",
        fetches, rows, s.min, s.median, s.max, idle, peak, peak - idle);
}

// Round trips of one-row requests: `clients` threads for the window, each with its own connection.
struct Throughput {
    double perSecond;
    std::vector<double> latencies; // ms
};

using Trip = std::function<void()>;

Throughput runTrips(std::vector<Trip>& trips) {
    const int clients = static_cast<int>(trips.size());
    std::atomic<long> done = 0;
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    std::vector<std::string> errors(static_cast<std::size_t>(clients));
    const auto window = rateWindow();
    const auto end = BenchClock::now() + window;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            const auto at = static_cast<std::size_t>(i);
            try {
                while (BenchClock::now() < end) {
                    const auto start = BenchClock::now();
                    trips[at]();
                    latencies[at].push_back(secondsSince(start) * 1000);
                    ++done;
                }
            } catch (const std::exception& e) {
                errors[at] = e.what();
            }
        });
    for (auto& t : threads)
        t.join();
    for (const std::string& error : errors)
        expect(error.empty(), error);
    Throughput result{static_cast<double>(done) / std::chrono::duration<double>(window).count(), {}};
    for (auto& l : latencies)
        result.latencies.insert(result.latencies.end(), l.begin(), l.end());
    return result;
}

struct Rates {
    std::vector<double> perSecond, latencies;
    void add(const Throughput& t) {
        perSecond.push_back(t.perSecond);
        latencies.insert(latencies.end(), t.latencies.begin(), t.latencies.end());
    }
    void print(const std::string& label) const {
        const Spread s = spreadOf(perSecond);
        std::printf("    %-22s %8.0f/s (min %8.0f, max %8.0f; round trip median %.3f ms, p99 %.3f ms)\n",
                    label.c_str(), s.median, s.min, s.max, percentile(latencies, 0.5),
                    percentile(latencies, 0.99));
    }
};

// libpq and the server in turn, then the server alone with `idle` connections open beside it.
void benchSmallRequests(const BenchDatabase& bench, std::uint16_t port, const std::string& token) {
    const auto plainTrip = [&]() -> Trip {
        auto conn = std::make_shared<PgConnection>(bench.appConninfo());
        return [conn] { conn->execOne(kOneRowLibpq, {"DV1"}); };
    };
    const auto servedTrip = [&]() -> Trip {
        auto conn = std::make_shared<AppServerConnection>();
        conn->connect({"127.0.0.1", port, kBenchPassPhrase});
        conn->logon("DV1", kBenchUser, kBenchPassword);
        auto table = std::make_shared<TWzKbmMemTable>();
        table->SetStatement("oneRow", kOneRow);
        return [conn, table] { conn->open(*table); };
    };
    // Each client connects (and logs on) once; its round trips are timed in every round.
    std::map<int, std::vector<Trip>> plainTrips, servedTrips;
    std::map<int, Rates> plain, served, beside;
    const std::vector<int> clientCounts =
        BenchMode::small() ? std::vector<int>{1, 4} : std::vector<int>{1, 8, 32};
    for (int clients : clientCounts) {
        for (int i = 0; i < clients; ++i) {
            plainTrips[clients].push_back(plainTrip());
            servedTrips[clients].push_back(servedTrip());
        }
        runTrips(plainTrips[clients]); // warm both
        runTrips(servedTrips[clients]);
    }
    for (int round = 0; round < rateRounds(); ++round)
        for (int clients : clientCounts) {
            plain[clients].add(runTrips(plainTrips[clients]));
            served[clients].add(runTrips(servedTrips[clients]));
        }

    // Idle connections joined to a session, as units' programs that are open and do nothing.
    std::vector<std::unique_ptr<WireClient>> idle;
    const auto opening = BenchClock::now();
    for (int i = 0; i < idleConnections(); ++i) {
        idle.push_back(std::make_unique<WireClient>());
        idle.back()->connect("127.0.0.1", port, kBenchPassPhrase, std::chrono::seconds(10));
        idle.back()->call(WireOp::Attach, token, std::chrono::seconds(10));
    }
    const double openingSeconds = secondsSince(opening);
    for (int round = 0; round < rateRounds(); ++round)
        for (int clients : clientCounts)
            beside[clients].add(runTrips(servedTrips[clients]));
    for (const auto& client : idle)
        client->call(WireOp::Ping, "", std::chrono::seconds(10)); // all of them still served

    std::printf(
        "one-row QUERY round trips (%d rounds of %.1f s each, interleaved; %d idle connections opened "
        "in %.2f s)\n",
        rateRounds(), std::chrono::duration<double>(rateWindow()).count(), idleConnections(), openingSeconds);
    for (int clients : clientCounts) {
        std::printf("  %2d clients\n", clients);
        plain[clients].print("libpq");
        served[clients].print("server");
        beside[clients].print("server, " + thousands(idleConnections()) + " idle");
        const double p = median(plain[clients].perSecond), s = median(served[clients].perSecond),
                     b = median(beside[clients].perSecond);
        std::printf("    server/libpq %.0f %%; with %s idle connections %.0f %% of the rate without them\n",
                    100 * s / p, thousands(idleConnections()).c_str(), 100 * b / s);
    }
}

// How long each log-on of the burst waits, at the client and for its turn at the server's hash: a loaded
// machine shows its figure rather than a refusal.
constexpr std::chrono::seconds kLogOnWait{120};

int logOnCount() {
    return BenchMode::pick(100, 8);
}

std::string logOnUser(int i) {
    return "DN" + std::to_string(i);
}

// The users of the log-on burst, all with the bench's password under the program's own hash.
void addLogOnUsers(PgConnection& admin) {
    const std::string hash = PasswordHasher::hash(kBenchPassword);
    for (int i = 0; i < logOnCount(); ++i)
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, pwhash, ngay_doimk) "
                   "VALUES ('DV1', $1, $1, $2, now())",
                   {logOnUser(i), hash});
}

// Every user logs on at once, each on a connection that finished its handshake beforehand.
void benchLogOns(std::uint16_t port) {
    using namespace ServerMessages;
    const int count = logOnCount();
    std::vector<double> waits(static_cast<std::size_t>(count), 0);
    std::vector<std::string> errors(static_cast<std::size_t>(count));
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> clients;
    for (int i = 0; i < count; ++i)
        clients.emplace_back([&, i] {
            const auto at = static_cast<std::size_t>(i);
            WireClient c;
            try {
                c.connect("127.0.0.1", port, kBenchPassPhrase, std::chrono::seconds(60));
                c.call(WireOp::Ping, {}, std::chrono::seconds(60));
            } catch (const std::exception& e) {
                errors[at] = e.what();
            }
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!errors[at].empty())
                return;
            const auto start = BenchClock::now();
            try {
                c.call(WireOp::Logon, toString(encode(LogonRequest{"DV1", logOnUser(i), kBenchPassword})),
                       kLogOnWait);
            } catch (const std::exception& e) {
                errors[at] = e.what();
            }
            waits[at] = secondsSince(start);
        });
    while (ready < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = BenchClock::now();
    go = true;
    for (auto& t : clients)
        t.join();
    const double total = secondsSince(start);
    int failed = 0;
    for (const auto& error : errors)
        failed += !error.empty();
    std::printf(
        "%d log-ons at once with the program's password hash (%zu hash slots): %d in, %d refused; the "
        "last in after %.2f s; each waited median %.2f s, p90 %.2f s, max %.2f s\n",
        count, PasswordHasher::gate().limit(), count - failed, failed, total, median(waits),
        percentile(waits, 0.9), *std::max_element(waits.begin(), waits.end()));
    for (const auto& error : errors)
        expect(error.empty(), "a log-on failed: " + error);
}

// The server in a child process: writes its port to `portOut`, serves until `stopIn` closes.
[[noreturn]] void runServer(const std::string& conninfo, int portOut, int stopIn) {
    try {
        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = kBenchPassPhrase;
        options.databaseConninfo = conninfo;
        options.catalogue = &catalogue();
        options.poolSize = BenchMode::pick(40, 8);
        options.workers = options.poolSize;
        options.logonQueueWait = kLogOnWait;
        ApplicationServer server(options);
        server.start();
        const std::uint16_t port = server.port();
        if (::write(portOut, &port, sizeof port) != sizeof port)
            ::_exit(1);
        char byte;
        while (::read(stopIn, &byte, 1) > 0) {
        }
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "server: " << e.what() << "\n";
        ::_exit(1);
    }
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> rowCounts;
    for (int i = 1; i < argc; ++i)
        rowCounts.push_back(std::stoi(argv[i]));
    if (rowCounts.empty())
        rowCounts.push_back(BenchMode::pick(200000, 300));
    int rc = 0;
    try {
        BenchDatabase bench("zared4-bench-");
        {
            PgConnection admin(bench.superuserConninfo());
            admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
            addBenchUsers(admin, "DV1");
            addLogOnUsers(admin);
        }
        int portPipe[2], stopPipe[2];
        if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0)
            throw std::runtime_error("pipe");
        const pid_t server = ::fork();
        if (server == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            runServer(bench.appConninfo(), portPipe[1], stopPipe[0]);
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        std::uint16_t port = 0;
        if (::read(portPipe[0], &port, sizeof port) != sizeof port)
            throw std::runtime_error("the server did not start");

        AppServerConnection connection;
        const auto session = logOnWithRights(connection, port, "DV1", {{"lines"}, {"oneRow"}}, catalogue());

        std::printf("cores available: %u\n", DecodeThreads::usableCores());
        for (int rows : rowCounts)
            benchFetch(bench, connection, rows);
        benchServerMemory(bench, connection, server);
        benchSmallRequests(bench, port, session.token);
        benchLogOns(port);
        connection.disconnect();
        ::close(stopPipe[1]);
        int status = 0;
        ::waitpid(server, &status, 0);
        expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the server process failed");
        std::printf("load average: %s\n", loadAverage().c_str());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
