// Speed of the application server against plain libpq on the same data, both warm, runs interleaved:
//  - fetch: N statement lines of kveth.b0tc (39 columns) with libpq into a table of strings, and through the
//    in-process server with MULTI_QUERY into a memory table; medians, min and max of 7 runs, their ratio, and
//    the client's memory growth for the fetched table;
//  - small requests: one-row QUERY round trips per second with 1, 8 and 32 clients at once, against the same
//    statement with libpq, with the median and 99th percentile of a round trip.
// Run it on all cores and pinned (taskset -c 0,1 build/bench/server_bench). Arguments: row counts (default
// 200000; e.g. "20000 1000000" for the per-row scaling).
#include "applicationserver.h"
#include "appserverconnection.h"
#include "databasemigrator.h"
#include "localcluster.h"
#include "passwordhasher.h"
#include "testcluster.h"
#include "twzmultiqueryclient.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;
constexpr const char* kSelect =
    "SELECT * FROM kveth.b0tc WHERE ma_dv2 = :pma_dv2 AND nam = :pnam ORDER BY id";
constexpr const char* kSelectLibpq = "SELECT * FROM kveth.b0tc WHERE ma_dv2 = $1 AND nam = $2 ORDER BY id";
constexpr const char* kOneRow = "SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2";
constexpr const char* kOneRowLibpq = "SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = $1";

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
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

void printStats(const char* label, Stats s, const char* unit) {
    std::printf("  %-34s min %9.3f  median %9.3f  max %9.3f %s\n", label, s.min, s.median, s.max, unit);
}

// The libpq side reads every value into a table of strings, as the server side does into a memory table.
std::size_t fetchWithLibpq(PgConnection& conn, int expected) {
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
    return rows.size();
}

void loadLines(LocalCluster& cluster, int rows) {
    PgConnection admin(cluster.conninfo("bench"));
    admin.exec("TRUNCATE kveth.b0tc");
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ten_hieu, chitiet, so_dau, so_cuoi) "
        "SELECT 'DV1', 2025, 0, 'DV' || (g % 50), 'B01TC', lpad((g % 400)::text, 3, '0'), "
        "'Chỉ tiêu số ' || g, 'C', g * 1000.25, g * 2000.5 FROM generate_series(1, " +
        std::to_string(rows) + ") g");
    admin.exec("VACUUM ANALYZE kveth.b0tc");
}

void benchFetch(LocalCluster& cluster, AppServerConnection& connection, int rows) {
    loadLines(cluster, rows);
    PgConnection plain(cluster.conninfo("bench", DatabaseMigrator::kAppRole));
    TWzMultiQueryClient client;
    client.Client = &connection;
    auto served = [&] {
        TWzKbmMemTable lines;
        lines.SetStatement("lines", kSelect);
        lines.ParamByName("pnam").setValue(2025);
        client.GetMultiQueryData({&lines});
        if (lines.RecordCount() != rows)
            throw std::runtime_error("the server fetched the wrong row count");
    };
    fetchWithLibpq(plain, rows); // warm both
    served();
    std::vector<double> a, b;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        fetchWithLibpq(plain, rows);
        a.push_back(seconds(start));
        start = Clock::now();
        served();
        b.push_back(seconds(start));
    }
    // Memory: what the fetched table keeps on the heap.
    const double before = heapInUseMiB();
    TWzKbmMemTable kept;
    kept.SetStatement("lines", kSelect);
    kept.ParamByName("pnam").setValue(2025);
    client.GetMultiQueryData({&kept});
    const double growth = heapInUseMiB() - before;

    const Stats sa = stats(a), sb = stats(b);
    std::printf("fetch of %d lines x 39 columns\n", rows);
    printStats("(a) libpq", sa, "s");
    printStats("(b) server MULTI_QUERY", sb, "s");
    std::printf("  ratio of medians (b)/(a)           %.2f\n", sb.median / sa.median);
    std::printf("  per line: (a) %.2f us  (b) %.2f us; memory table %.1f MiB (%.0f bytes a line)\n",
                sa.median / rows * 1e6, sb.median / rows * 1e6, growth, growth * 1024 * 1024 / rows);
}

// Round trips of one-row requests: `clients` threads for `duration`, each with its own connection.
struct Throughput {
    double perSecond;
    std::vector<double> latencies; // ms
};

template <typename OneTrip>
Throughput runTrips(int clients, std::chrono::milliseconds duration,
                    const std::function<OneTrip()>& makeTrip) {
    std::vector<OneTrip> trips;
    for (int i = 0; i < clients; ++i)
        trips.push_back(makeTrip());
    std::atomic<long> done = 0;
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    const auto end = Clock::now() + duration;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            while (Clock::now() < end) {
                const auto start = Clock::now();
                trips[static_cast<std::size_t>(i)]();
                latencies[static_cast<std::size_t>(i)].push_back(seconds(start) * 1000);
                ++done;
            }
        });
    for (auto& t : threads)
        t.join();
    Throughput result{static_cast<double>(done) / std::chrono::duration<double>(duration).count(), {}};
    for (auto& l : latencies)
        result.latencies.insert(result.latencies.end(), l.begin(), l.end());
    return result;
}

void benchSmallRequests(LocalCluster& cluster, std::uint16_t port) {
    using Trip = std::function<void()>;
    std::printf("one-row QUERY round trips\n");
    for (int clients : {1, 8, 32}) {
        std::vector<double> plainRates, servedRates, plainLat, servedLat;
        auto plain = [&] {
            return runTrips<Trip>(clients, std::chrono::milliseconds(1500), [&]() -> Trip {
                auto conn =
                    std::make_shared<PgConnection>(cluster.conninfo("bench", DatabaseMigrator::kAppRole));
                return [conn] { conn->execOne(kOneRowLibpq, {"DV1"}); };
            });
        };
        auto served = [&] {
            return runTrips<Trip>(clients, std::chrono::milliseconds(1500), [&]() -> Trip {
                auto conn = std::make_shared<AppServerConnection>();
                conn->connect({"127.0.0.1", port, "bench"});
                conn->logon("DV1", "KT", "x");
                auto table = std::make_shared<TWzKbmMemTable>();
                table->SetStatement("oneRow", kOneRow);
                return [conn, table] { conn->open(*table); };
            });
        };
        plain(); // warm both
        served();
        for (int run = 0; run < 3; ++run) {
            auto p = plain();
            plainRates.push_back(p.perSecond);
            plainLat.insert(plainLat.end(), p.latencies.begin(), p.latencies.end());
            auto s = served();
            servedRates.push_back(s.perSecond);
            servedLat.insert(servedLat.end(), s.latencies.begin(), s.latencies.end());
        }
        const double p = stats(plainRates).median, s = stats(servedRates).median;
        std::printf(
            "  %2d clients: libpq %8.0f/s (median %.3f ms, p99 %.3f ms)  server %8.0f/s (median %.3f ms, "
            "p99 %.3f ms)  server/libpq %.0f %%\n",
            clients, p, percentile(plainLat, 0.5), percentile(plainLat, 0.99), s, percentile(servedLat, 0.5),
            percentile(servedLat, 0.99), 100 * s / p);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> rowCounts;
    for (int i = 1; i < argc; ++i)
        rowCounts.push_back(std::stoi(argv[i]));
    if (rowCounts.empty())
        rowCounts.push_back(200000);
    int rc = 0;
    try {
        ThrowawayDatabase bench("zared4-bench-");
        LocalCluster& cluster = bench.cluster();
        {
            PgConnection admin(cluster.conninfo("bench"));
            admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
            admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                       {PasswordHasher::hash("x")});
        }
        StatementCatalogue catalogue({std::string("-- @name lines: lines\n") + kSelect +
                                      "\n-- @name oneRow: one row\n" + kOneRow + "\n"});
        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = "bench";
        options.databaseConninfo = cluster.conninfo("bench", DatabaseMigrator::kAppRole);
        options.catalogue = &catalogue;
        options.poolSize = 40;
        options.workers = 40;
        ApplicationServer server(options);
        server.start();
        AppServerConnection connection;
        connection.connect({"127.0.0.1", server.port(), "bench"});
        connection.logon("DV1", "KT", "x");

        std::printf("cores available: %u\n", std::thread::hardware_concurrency());
        for (int rows : rowCounts)
            benchFetch(cluster, connection, rows);
        benchSmallRequests(cluster, server.port());
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
