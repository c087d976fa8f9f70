// Speed of receiving units' reports: COPY N units (default 2,000) × 500 lines (250 trial-balance accounts,
// 250 B01 lines) into the import tables, receive them one unit at a time through the server functions
// (check, standardise, trial balance, B01), then the cost of receiving one more unit with everything stored,
// and the data check over all units. Prints lines/s of the receive steps alone (COPY excluded), over the whole
// run and from the median unit, the time of each step, and medians.
// Run it pinned (taskset -c 0,1) on an otherwise quiet machine: receive_bench [units].
#include "databasemigrator.h"
#include "localcluster.h"
#include "pgconnection.h"
#include "pgcopy.h"
#include "testcluster.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The receive steps of one unit, each as the program sends it; `spent` sums each step's time.
const char* const kSteps[] = {
    "SELECT expdv.pchecknottk('T1', 2025, $1)",
    "SELECT expdv.pchuantk('T1', $1, 2025)",
    "SELECT kveth.pnhancdtk('T1', 2025, 0, $1)",
    "SELECT kveth.pnhanb01tc('T1', 2025, $1)",
};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

void receive(PgConnection& app, const std::string& unit, double* spent = nullptr) {
    for (int i = 0; i < kStepCount; ++i) {
        const auto start = Clock::now();
        app.exec(kSteps[i], {unit});
        if (spent)
            spent[i] += msSince(start);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int units = argc > 1 ? std::max(1, std::stoi(argv[1])) : 2000;
    constexpr int kLines = 250;
    int rc = 0;
    try {
        ThrowawayDatabase bench("zared4-recvbench-");
        LocalCluster& cluster = bench.cluster();
        PgConnection admin(cluster.conninfo("bench"));
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) SELECT 'T1', 2025, 'U' || g FROM "
                   "generate_series(1, " +
                   std::to_string(units) + ") g");
        admin.exec(
            "INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk) SELECT 'T1', 2025, (1000 + g)::text, 'C' "
            "FROM generate_series(1, " +
            std::to_string(kLines) + ") g");
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
        admin.exec(
            "INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, chitiet) SELECT 'B01TC', lpad(g::text, 5, "
            "'0'), g::text, 'C' FROM generate_series(1, " +
            std::to_string(kLines) + ") g");

        std::string cdtk, b01;
        for (int u = 1; u <= units; ++u)
            for (int g = 1; g <= kLines; ++g) {
                const std::string unit = "U" + std::to_string(u), n = std::to_string(g);
                cdtk += unit + "\t2025\t" + std::to_string(1000 + g) + "\t" + n + "\t" + n + "\n";
                char code[8];
                std::snprintf(code, sizeof code, "%05d", g);
                b01 += unit + "\t2025\t" + code + "\t" + n + "\t" + n + "\n";
            }
        auto start = Clock::now();
        PgCopy::fromData(admin, "COPY expdv.ecdtk(ma_dv, nam, tk_dv, du_no1, ps_no) FROM STDIN", cdtk);
        PgCopy::fromData(admin, "COPY expdv.eb01tc(ma_dv, nam, ma_ct, so_dau, so_cuoi) FROM STDIN", b01);
        admin.exec("ANALYZE");
        const double copyMs = msSince(start);

        PgConnection app(cluster.conninfo("bench", DatabaseMigrator::kAppRole));
        double spent[kStepCount] = {};
        std::vector<double> perUnit;
        start = Clock::now();
        for (int u = 1; u <= units; ++u) {
            const auto unitStart = Clock::now();
            receive(app, "U" + std::to_string(u), spent);
            perUnit.push_back(msSince(unitStart));
        }
        const double receiveMs = msSince(start);
        std::sort(perUnit.begin(), perUnit.end());
        const double medianUnitMs = perUnit[perUnit.size() / 2];
        const double lines = 2.0 * kLines * units;

        std::vector<double> oneMore;
        for (int i = 0; i < 7; ++i) {
            start = Clock::now();
            receive(app, "U1");
            oneMore.push_back(msSince(start));
        }
        std::sort(oneMore.begin(), oneMore.end());
        std::vector<double> check;
        for (int i = 0; i < 3; ++i) {
            start = Clock::now();
            app.exec("SELECT count(*) FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'T1', NULL)");
            check.push_back(msSince(start));
        }
        std::sort(check.begin(), check.end());
        std::cout << "units: " << units << ", lines imported: " << lines << "\n"
                  << "COPY into expdv: " << copyMs << " ms\n"
                  << "receive steps: " << receiveMs << " ms, " << lines / (receiveMs / 1000.0) << " lines/s\n"
                  << "median unit: " << medianUnitMs << " ms, " << 2.0 * kLines / (medianUnitMs / 1000.0)
                  << " lines/s\n";
        for (int i = 0; i < kStepCount; ++i)
            std::cout << "  " << kSteps[i] << ": " << spent[i] << " ms\n";
        std::cout << "one more unit with everything stored (median of 7): " << oneMore[3] << " ms\n"
                  << "fn_kiemtra_bctc_th2_ext over all units (median of 3): " << check[1] << " ms\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
