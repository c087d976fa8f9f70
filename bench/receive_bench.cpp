// Speed of receiving units' reports against a plain COPY of the same rows. N units (default 2,000) × 500
// lines (250 trial-balance accounts, 250 B01 lines) are copied into the import tables once; then, in rounds
// after one warm-up round, every unit is received through the program's calls (check, standardise, trial
// balance, B01), and the rows receiving stores are written again by one COPY into the same tables. With a
// folder of older receiving functions (kveth_receive.sql, expdv_receive.sql) each round also receives every
// unit through those, in turn with the shipped ones. Prints min/median/max of each side, lines/s, the
// receive/COPY ratio of the medians, each call's share, and the data check over all units.
// Run it pinned (taskset -c 0,1) and on all cores: receive_bench [units] [rounds] [older functions folder].
// --small: 2 units, one round.
#include "benchsupport.h"
#include "databasemigrator.h"
#include "pgconnection.h"
#include "pgcopy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The receive calls of one unit, each as the program sends it; `spent` sums each call's time.
const char* const kSteps[] = {
    "SELECT expdv.pchecknottk('T1', 2025, $1)",
    "SELECT expdv.pchuantk('T1', $1, 2025)",
    "SELECT kveth.pnhancdtk('T1', 2025, 0, $1)",
    "SELECT kveth.pnhanb01tc('T1', 2025, $1)",
};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

double receiveAll(PgConnection& app, int units, double* spent) {
    const auto start = BenchClock::now();
    for (int u = 1; u <= units; ++u) {
        const std::string unit = "U" + std::to_string(u);
        for (int i = 0; i < kStepCount; ++i) {
            const auto stepStart = BenchClock::now();
            app.exec(kSteps[i], {unit});
            spent[i] += msSince(stepStart);
        }
    }
    return msSince(start);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The receiving functions of one side: the two function files, applied before that side's receive.
struct Side {
    std::string name;
    std::string functions;
    std::vector<double> ms;
    double spent[kStepCount] = {};
};

Side sideFrom(const std::string& name, const std::filesystem::path& folder) {
    Side side;
    side.name = name;
    side.functions = readFile(folder / "expdv_receive.sql") + "\n" + readFile(folder / "kveth_receive.sql");
    return side;
}

// The rows of `table` that receiving stored for T1, as COPY text for receiving unit T2 (same columns).
std::string storedRows(PgConnection& admin, const std::string& table, const std::string& columns,
                       const std::filesystem::path& scratch) {
    const auto file = scratch / (table + ".copy");
    std::filesystem::remove(file);
    PgCopy::toFile(admin,
                   "COPY (SELECT 'T2', " + columns.substr(columns.find(',') + 1) + " FROM kveth." + table +
                       " WHERE ma_dv2 = 'T1') TO STDOUT",
                   file.string());
    return readFile(file);
}

void printFigures(const std::string& name, const std::vector<double>& ms, double lines) {
    const double middle = median(ms);
    std::cout << name << ": min/median/max " << *std::min_element(ms.begin(), ms.end()) << " / " << middle
              << " / " << *std::max_element(ms.begin(), ms.end()) << " ms, " << lines / (middle / 1000.0)
              << " lines/s (median)\n";
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    const int units = argc > 1 ? std::max(1, std::stoi(argv[1])) : BenchMode::pick(2000, 2);
    const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : BenchMode::runs(3);
    constexpr int kLines = 250;
    int rc = 0;
    try {
        std::vector<Side> sides;
        if (argc > 3)
            sides.push_back(sideFrom("older functions", argv[3]));
        sides.push_back(sideFrom("shipped functions",
                                 std::filesystem::path(DatabaseMigrator::defaultDbDir()) / "functions"));

        BenchDatabase bench("zared4-recvbench-");
        PgConnection admin(bench.superuserConninfo());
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
                cdtk += "T1\t" + unit + "\t2025\t" + std::to_string(1000 + g) + "\t" + n + "\t" + n + "\n";
                char code[8];
                std::snprintf(code, sizeof code, "%05d", g);
                b01 += "T1\t" + unit + "\t2025\t" + code + "\t" + n + "\t" + n + "\n";
            }
        PgCopy::fromData(admin, "COPY expdv.ecdtk(ma_dv2, ma_dv, nam, tk_dv, du_no1, ps_no) FROM STDIN",
                         cdtk);
        PgCopy::fromData(admin, "COPY expdv.eb01tc(ma_dv2, ma_dv, nam, ma_ct, so_dau, so_cuoi) FROM STDIN",
                         b01);
        admin.exec("ANALYZE");

        PgConnection app(bench.appConninfo());
        const double lines = 2.0 * kLines * units;
        // The COPY side writes what receiving stores, into the same tables, under another receiving unit.
        const std::string cdtkColumns =
            "ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co";
        const std::string b0tcColumns =
            "ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, so_dau, "
            "so_cuoi, "
            "cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong, du_dau, tk411, tk413, tk421, "
            "tk4311, tk4318, tk4681, tk4688, cot_tc, ma_kh, ten_kh, ma_hieux, ma_ct0, thuyet_minh, kieuin";
        std::string storedCdtk, storedB0tc;
        std::vector<double> copyMs;
        const std::filesystem::path& scratch = bench.scratch();
        for (int round = 0; round <= rounds; ++round) {
            // each pass starts from clean tables, and the sides take turns going first
            for (std::size_t turn = 0; turn < sides.size(); ++turn) {
                Side& side = sides[(turn + round) % sides.size()];
                admin.exec(side.functions);
                admin.exec("VACUUM kveth.cdtk, kveth.b0tc");
                double spent[kStepCount] = {};
                const double ms = receiveAll(app, units, spent);
                if (round == 0)
                    continue; // warm-up
                side.ms.push_back(ms);
                for (int i = 0; i < kStepCount; ++i)
                    side.spent[i] += spent[i];
            }
            if (storedCdtk.empty()) {
                for (const char* table : {"kveth.cdtk", "kveth.b0tc"})
                    expect(admin.scalar(std::string("SELECT count(*) FROM ") + table +
                                        " WHERE ma_dv2 = 'T1'") == std::to_string(units * kLines),
                           std::string("receiving did not store every line in ") + table);
                storedCdtk = storedRows(admin, "cdtk", cdtkColumns, scratch);
                storedB0tc = storedRows(admin, "b0tc", b0tcColumns, scratch);
            }
            admin.exec("DELETE FROM kveth.cdtk WHERE ma_dv2 = 'T2'");
            admin.exec("DELETE FROM kveth.b0tc WHERE ma_dv2 = 'T2'");
            admin.exec("VACUUM kveth.cdtk, kveth.b0tc");
            const auto start = BenchClock::now();
            PgCopy::fromData(app, "COPY kveth.cdtk(" + cdtkColumns + ") FROM STDIN", storedCdtk);
            PgCopy::fromData(app, "COPY kveth.b0tc(" + b0tcColumns + ") FROM STDIN", storedB0tc);
            if (round > 0)
                copyMs.push_back(msSince(start));
        }

        std::vector<double> check;
        const int checks = BenchMode::runs(3);
        for (int i = 0; i < checks; ++i) {
            const auto start = BenchClock::now();
            app.exec("SELECT count(*) FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'T1', NULL)");
            check.push_back(msSince(start));
        }
        std::cout << "units: " << units << ", lines imported: " << lines << ", rounds: " << rounds
                  << " after one warm-up\n";
        printFigures("COPY of the stored rows", copyMs, lines);
        for (const Side& side : sides) {
            printFigures("receive, " + side.name, side.ms, lines);
            std::cout << "  receive/COPY (medians): " << median(side.ms) / median(copyMs) << "\n";
            for (int i = 0; i < kStepCount; ++i)
                std::cout << "  " << kSteps[i] << ": " << side.spent[i] / rounds << " ms a round\n";
        }
        std::cout << "fn_kiemtra_bctc_th2_ext over all units (median of " << checks << "): " << median(check)
                  << " ms\n"
                  << "load average: " << loadAverage() << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
