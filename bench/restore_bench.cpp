// Backup and restore of a database holding 1,000,000 statement lines in kveth.b0tc, on a throwaway cluster
// made durable as the program's own is. The backup is written in several shapes (rows per INSERT statement;
// 1 is one statement a row, as --inserts writes it), and each is restored through DatabaseRestore::replace
// (unpacking with the check, load, migration, swap), in rounds that interleave the shapes with pg_restore -j
// 4 of a directory dump of the same data. Prints the median of each, the load average before and after, and
// whether the restore kept within 60 s. Pinned with everything it starts (the cluster, pg_dump, pg_restore)
// to cores 0 and 1 unless --all-cores is given.
//   restore_bench [--small] [--rows N] [--rounds R] [--shapes 1,100,1000] [--all-cores]
// --small: 500 rows, one round, on all cores. In both modes the bench has a cluster of its own, never the
// test run's: a restore swaps databases and changes the owner role every database of its cluster shares, and
// the measurement needs the cluster writing through to disk.
#include "benchsupport.h"
#include "databasebackup.h"
#include "databaserestore.h"
#include "pgconnection.h"
#include "processrunner.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sched.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "bench archive password";
constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
constexpr double kTarget = 60;

std::vector<int> shapesOf(const std::string& text) {
    std::vector<int> shapes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        shapes.push_back(std::stoi(item));
    return shapes;
}

void run(const std::string& tool, const std::vector<std::string>& args) {
    auto result = ProcessRunner::run(kBin + tool, args);
    if (result.exitCode != 0)
        throw std::runtime_error(tool + ": " + result.output);
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    int rows = BenchMode::pick(1000000, 500);
    int rounds = BenchMode::runs(3);
    std::vector<int> shapes = {1, 100, 1000};
    bool pinned = !BenchMode::small();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc)
            rows = std::stoi(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::stoi(argv[++i]);
        else if (arg == "--shapes" && i + 1 < argc)
            shapes = shapesOf(argv[++i]);
        else if (arg == "--all-cores")
            pinned = false;
        else {
            std::cerr << "usage: restore_bench [--small] [--rows N] [--rounds R] [--shapes 1,100,1000] "
                         "[--all-cores]\n";
            return 2;
        }
    }
    if (pinned) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(0, &cpus);
        CPU_SET(1, &cpus);
        if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            std::cerr << "cannot pin to cores 0 and 1\n";
            return 1;
        }
    }
    const std::string loadBefore = loadAverage();

    int rc = 0;
    try {
        ThrowawayDatabase bench("zared4-restore-bench-");
        LocalCluster& cluster = bench.cluster();
        {
            PgConnection admin(cluster.conninfo("bench"));
            // The program's own cluster writes through to disk; so does this one for the measurement.
            admin.exec("ALTER SYSTEM SET fsync = on");
            admin.exec("ALTER SYSTEM SET synchronous_commit = on");
            admin.exec("SELECT pg_reload_conf()");
            admin.exec(
                "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, "
                "chitiet, congthuc, so_dau, so_cuoi) "
                "SELECT 'DV1', 2025, 0, 'DV' || (g % 50), 'B01TC', lpad((g % 400)::text, 3, '0'), 'I', "
                "'Chỉ tiêu số ' || g, (g % 400)::text, 'C', '+110;+120;-130;', g * 1000.25, g * 2000.5 "
                "FROM generate_series(1, " +
                std::to_string(rows) + ") g");
            admin.exec("CHECKPOINT");
        }
        fs::path work = fs::path(bench.root()) / "work";
        fs::create_directories(work);
        const PgServerAccount account = PgServerAccount::superuserOf(cluster);

        std::map<int, std::string> archives;
        std::map<int, double> backupTimes;
        for (int shape : shapes) {
            DatabaseBackup::Options b;
            b.account = account;
            b.database = "bench";
            b.archivePassword = kPassword;
            b.rowsPerInsert = shape;
            fs::path folder = work / std::to_string(shape);
            auto start = BenchClock::now();
            auto backup = DatabaseBackup(b).BackupPg(folder.string());
            backupTimes[shape] = secondsSince(start);
            if (!backup.ok())
                throw std::runtime_error(backup.error);
            archives[shape] = backup.path;
        }
        // pg_restore's side: a directory dump (COPY data) of the same database.
        const fs::path directory = fs::path(bench.root()) / "pgdump";
        const auto& o = cluster.options();
        const std::vector<std::string> at = {"-h", o.socketDir, "-p", std::to_string(o.port),
                                             "-U", o.superuser};
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.begin(), at.begin(), at.end());
            return args;
        };
        run("pg_dump", with({"-Fd", "-j", "4", "-f", directory.string(), "bench"}));

        DatabaseRestore::Options r;
        r.account = account;
        r.archivePassword = kPassword;
        r.workFolder = work.string();
        std::map<int, std::vector<double>> restoreTimes;
        std::vector<double> pgRestoreTimes;
        for (int round = 0; round < rounds; ++round) {
            // Each round starts its sequence one shape further, so that no shape always comes first.
            std::vector<int> order = shapes;
            std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
            for (int shape : order) {
                auto start = BenchClock::now();
                auto restored = DatabaseRestore(r).replace(archives[shape], "bench");
                restoreTimes[shape].push_back(secondsSince(start));
                if (!restored.ok())
                    throw std::runtime_error(restored.error);
                PgConnection check(cluster.conninfo("bench"));
                expect(check.scalar("SELECT count(*) FROM kveth.b0tc") == std::to_string(rows),
                       "the restore lost rows");
            }
            PgConnection admin(cluster.conninfo("postgres"));
            admin.exec("CREATE DATABASE pgrestore TEMPLATE template0 ENCODING 'UTF8'");
            auto start = BenchClock::now();
            run("pg_restore", with({"-j", "4", "-d", "pgrestore", directory.string()}));
            pgRestoreTimes.push_back(secondsSince(start));
            admin.exec("DROP DATABASE pgrestore");
        }

        std::cout << std::fixed << std::setprecision(1) << "rows of kveth.b0tc: " << rows << "\n"
                  << "cores:              " << (pinned ? "0 and 1 (pinned)" : "all") << "\n"
                  << "rounds:             " << rounds << " (medians)\n"
                  << "rows per INSERT   archive MiB   backup s   restore s\n";
        for (int shape : shapes) {
            const double restore = median(restoreTimes[shape]);
            std::cout << std::setw(15) << shape << std::setw(14) << fs::file_size(archives[shape]) / 1048576.0
                      << std::setw(11) << backupTimes[shape] << std::setw(12) << restore
                      << (restore > kTarget ? "   over 60 s" : "") << "\n";
        }
        std::cout << "pg_restore -j 4 of a directory dump: " << median(pgRestoreTimes) << " s\n";
    } catch (const std::exception& e) {
        std::cerr << "restore_bench: " << e.what() << "\n";
        rc = 1;
    }
    std::cout << "load average before: " << loadBefore << ", after: " << loadAverage() << "\n";
    return rc;
}
