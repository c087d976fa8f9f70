// Backup and restore of a database holding 1,000,000 statement lines in kveth.b0tc, on a throwaway cluster,
// with this process and everything it starts (the cluster, pg_dump, psql) pinned to two cores. Prints the
// time of the backup (pg_dump and packing) and of the restore (checks, load into a new database, migration,
// swap); the restore is meant to stay within 60 s. $ZARED4_BENCH_PG_DUMP names another pg_dump (or a
// wrapper that adds options, such as --rows-per-insert=500) to measure the shape of dump it writes.
#include "dailylog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databaserestore.h"
#include "localcluster.h"
#include "pgconnection.h"
#include "testcluster.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sched.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 1000000;
constexpr const char* kPassword = "bench archive password";

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    CPU_SET(1, &cpus);
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0)
        std::cerr << "cannot pin to two cores; timing on all cores\n";

    int rc = 0;
    try {
        ThrowawayDatabase bench("zared4-restore-bench-");
        LocalCluster& cluster = bench.cluster();
        {
            PgConnection admin(cluster.conninfo("bench"));
            admin.exec(
                "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, "
                "chitiet, "
                "congthuc, so_dau, so_cuoi) "
                "SELECT 'DV1', 2025, 0, 'DV' || (g % 50), 'B01TC', lpad((g % 400)::text, 3, '0'), 'I', "
                "'Chỉ tiêu số ' || g, (g % 400)::text, 'C', '+110;+120;-130;', g * 1000.25, g * 2000.5 "
                "FROM generate_series(1, " +
                std::to_string(kRows) + ") g");
        }
        fs::path work = fs::path(bench.root()) / "work";
        fs::create_directories(work);
        PgServerAccount account = PgServerAccount::superuserOf(cluster);

        DatabaseBackup::Options b;
        b.account = account;
        b.database = "bench";
        b.archivePassword = kPassword;
        // Another pg_dump (or a wrapper adding options) to measure a different dump shape.
        if (const char* dump = std::getenv("ZARED4_BENCH_PG_DUMP"); dump && *dump)
            b.pgDumpPath = dump;
        auto start = Clock::now();
        auto backup = DatabaseBackup(b).BackupPg(work.string());
        double backupTime = seconds(start);
        if (!backup.ok())
            throw std::runtime_error(backup.error);

        DatabaseRestore::Options r;
        r.account = account;
        r.archivePassword = kPassword;
        start = Clock::now();
        auto restored = DatabaseRestore(r).replace(backup.path, "bench");
        double restoreTime = seconds(start);
        if (!restored.ok())
            throw std::runtime_error(restored.error);
        PgConnection check(cluster.conninfo("bench"));
        if (check.scalar("SELECT count(*) FROM kveth.b0tc") != std::to_string(kRows))
            throw std::runtime_error("the restore lost rows");

        std::cout << "rows:            " << kRows << "\n"
                  << "archive:         " << fs::file_size(backup.path) / (1024 * 1024) << " MiB\n"
                  << "backup:          " << backupTime << " s\n"
                  << "restore:         " << restoreTime << " s" << (restoreTime > 60 ? "  (over 60 s)" : "")
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << "restore_bench: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
