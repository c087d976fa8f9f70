// Speed of receiving units' reports against a plain COPY of the same rows. N units (default 2,000) × 500
// lines (250 trial-balance accounts, 250 B01 lines) are copied into the import tables once. In rounds after
// one warm-up round, every unit is received through the program's calls (check, standardise, trial balance,
// B01) three times: into empty tables (first receipt), after a tenth of every unit's lines changed in the
// import, and once more unchanged; then the rows a first receipt stores are written again by one COPY into
// the same tables, cdtk's triggers off (a plain COPY). Each round receives with the shipped functions, with
// them while cdtk's triggers are off (what keeping the lowest-row mark costs) and with the bodies they
// replaced (receiveold.h, triggers off, as they stood), in turn, and in the first measured round compares
// what each stored after each receipt with the shipped functions' rows (EXCEPT ALL both ways, every column
// but the id and the mark): a difference fails the bench. Prints min/median/max of
// each, lines/s, each receipt's ratio to the COPY median, each call's share, the data check over all units
// and the load average. Run it pinned (taskset -c 0,1) and on all cores: receive_bench [units] [rounds].
// --small: 2 units, one round.
#include "benchsupport.h"
#include "databasemigrator.h"
#include "pgconnection.h"
#include "pgcopy.h"
#include "receiveold.h"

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

// The three receipts of a round, in their order.
enum Pass { kFirst, kChanged, kUnchanged, kPassCount };
const char* const kPassNames[] = {"first receipt", "a tenth of the lines changed", "again unchanged"};

// The receiving functions of one side, created before that side's receipts, and its timings.
struct Side {
    std::string name;
    std::string functions;
    std::vector<double> ms[kPassCount];
    double spent[kPassCount][kStepCount] = {};
};

// What receiving stores, every column but the id, in the order the COPY side writes it.
const std::string kCdtkColumns =
    "ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co, du_no2, du_co2";
const std::string kB0tcColumns =
    "ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, so_dau, so_cuoi, "
    "cot1, "
    "cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong, du_dau, tk411, tk413, tk421, tk4311, tk4318, "
    "tk4681, tk4688, cot_tc, ma_kh, ten_kh, ma_hieux, ma_ct0, thuyet_minh, kieuin";
const char* const kTables[] = {"cdtk", "b0tc"};

std::string storedLines(const char* table, const std::string& unit) {
    return "SELECT " + (std::string(table) == "cdtk" ? kCdtkColumns : kB0tcColumns) + " FROM kveth." + table +
           " WHERE ma_dv2 = '" + unit + "'";
}

// The rows of `table` that receiving stored for T1, as COPY text for receiving unit T2 (same columns).
std::string storedRows(PgConnection& admin, const char* table, const std::filesystem::path& scratch) {
    const std::string& columns = std::string(table) == "cdtk" ? kCdtkColumns : kB0tcColumns;
    const auto file = scratch / (std::string(table) + ".copy");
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
        const std::string startLoad = loadAverage();
        const auto shipped = std::filesystem::path(DatabaseMigrator::defaultDbDir()) / "functions";
        const std::string shippedFunctions =
            readFile(shipped / "expdv_receive.sql") + "\n" + readFile(shipped / "kveth_receive.sql");
        const std::string triggersOn = "ALTER TABLE kveth.cdtk ENABLE TRIGGER USER;\n",
                          triggersOff = "ALTER TABLE kveth.cdtk DISABLE TRIGGER USER;\n";
        std::vector<Side> sides(3);
        sides[0].name = "shipped functions";
        sides[0].functions = triggersOn + shippedFunctions;
        sides[1].name = "shipped functions, cdtk's triggers off (no lowest-row mark kept)";
        sides[1].functions = triggersOff + shippedFunctions;
        sides[2].name = "replaced functions (delete and insert whole), cdtk's triggers off";
        sides[2].functions = triggersOff + kOldReceiveBodies;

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

        // The import as the units first sent it, and as resent with every tenth line's amount changed.
        const std::string sentAsFirst =
            "UPDATE expdv.ecdtk SET du_no1 = tk_dv::integer - 1000 WHERE du_no1 <> tk_dv::integer - 1000; "
            "UPDATE expdv.eb01tc SET so_cuoi = ma_ct::integer WHERE so_cuoi <> ma_ct::integer";
        auto resentChanged = [](int round) {
            const std::string tenth = std::to_string(round % 10);
            return "UPDATE expdv.ecdtk SET du_no1 = du_no1 + 0.5 WHERE tk_dv::integer % 10 = " + tenth +
                   "; UPDATE expdv.eb01tc SET so_cuoi = so_cuoi + 0.5 WHERE ma_ct::integer % 10 = " + tenth;
        };
        const std::string tidy = "VACUUM kveth.cdtk, kveth.b0tc, expdv.ecdtk, expdv.eb01tc";

        PgConnection app(bench.appConninfo());
        const double lines = 2.0 * kLines * units;
        std::string storedCdtk, storedB0tc;
        std::vector<double> copyMs;
        std::vector<std::string> differences;
        const std::filesystem::path& scratch = bench.scratch();
        for (int round = 0; round <= rounds; ++round) {
            // the sides take turns going first; each starts from empty tables and the first import
            for (std::size_t turn = 0; turn < sides.size(); ++turn) {
                const std::size_t index = (turn + round) % sides.size();
                Side& side = sides[index];
                admin.exec(side.functions);
                admin.exec("DELETE FROM kveth.cdtk WHERE ma_dv2 = 'T1'");
                admin.exec("DELETE FROM kveth.b0tc WHERE ma_dv2 = 'T1'");
                admin.exec(sentAsFirst);
                for (int pass = 0; pass < kPassCount; ++pass) {
                    if (pass == kChanged)
                        admin.exec(resentChanged(round));
                    admin.exec(tidy);
                    double spent[kStepCount] = {};
                    const double ms = receiveAll(app, units, spent);
                    if (storedCdtk.empty()) {
                        for (const char* table : kTables)
                            expect(admin.scalar(std::string("SELECT count(*) FROM kveth.") + table +
                                                " WHERE ma_dv2 = 'T1'") == std::to_string(units * kLines),
                                   std::string("receiving did not store every line in ") + table);
                        storedCdtk = storedRows(admin, "cdtk", scratch);
                        storedB0tc = storedRows(admin, "b0tc", scratch);
                    }
                    // the first measured round keeps what each side stored, to compare the sides
                    if (round == 1)
                        for (const char* table : kTables)
                            admin.exec("CREATE TABLE public.stored_" + std::to_string(index) + "_" + table +
                                       "_" + std::to_string(pass) + " AS " + storedLines(table, "T1"));
                    if (round == 0)
                        continue; // warm-up
                    side.ms[pass].push_back(ms);
                    for (int i = 0; i < kStepCount; ++i)
                        side.spent[pass][i] += spent[i];
                }
            }
            if (round == 1)
                for (std::size_t other = 1; other < sides.size(); ++other)
                    for (int pass = 0; pass < kPassCount; ++pass)
                        for (const char* table : kTables) {
                            const std::string suffix = "_" + std::string(table) + "_" + std::to_string(pass);
                            const std::string a = "TABLE public.stored_0" + suffix,
                                              b = "TABLE public.stored_" + std::to_string(other) + suffix;
                            const std::string rows =
                                *admin.scalar("SELECT count(*) FROM ((" + a + " EXCEPT ALL " + b +
                                              ") UNION ALL (" + b + " EXCEPT ALL " + a + ")) x");
                            if (rows != "0")
                                differences.push_back(sides[other].name + ", " + kPassNames[pass] + ", " +
                                                      table + ": " + rows + " rows");
                        }
            admin.exec(triggersOff);
            admin.exec("DELETE FROM kveth.cdtk WHERE ma_dv2 = 'T2'");
            admin.exec("DELETE FROM kveth.b0tc WHERE ma_dv2 = 'T2'");
            admin.exec(tidy);
            const auto start = BenchClock::now();
            PgCopy::fromData(app, "COPY kveth.cdtk(" + kCdtkColumns + ") FROM STDIN", storedCdtk);
            PgCopy::fromData(app, "COPY kveth.b0tc(" + kB0tcColumns + ") FROM STDIN", storedB0tc);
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
        for (const Side& side : sides)
            for (int pass = 0; pass < kPassCount; ++pass) {
                printFigures("receive, " + side.name + ", " + kPassNames[pass], side.ms[pass], lines);
                std::cout << "  receive/COPY (medians): " << median(side.ms[pass]) / median(copyMs) << "\n";
                for (int i = 0; i < kStepCount; ++i)
                    std::cout << "  " << kSteps[i] << ": " << side.spent[pass][i] / rounds << " ms a round\n";
            }
        std::cout << "stored rows of each side against the shipped functions', EXCEPT ALL both ways: "
                  << (differences.empty() ? "equal after every receipt" : "DIFFER") << "\n";
        for (const std::string& d : differences)
            std::cout << "  " << d << "\n";
        std::cout << "fn_kiemtra_bctc_th2_ext over all units (median of " << checks << "): " << median(check)
                  << " ms\n"
                  << "load average: " << startLoad << " at the start, " << loadAverage() << " at the end\n";
        expect(differences.empty(), "the sides store other rows than the shipped functions");
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
