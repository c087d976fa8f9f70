// Speed of the consolidation on 2,000 and on 10,000 units x 500 stored lines (1,000,000 and 5,000,000 rows of
// b0tc, loaded by COPY, each size on a throwaway database of its own):
// taking the consolidated B03 and B04 again (ptinh_sl = 1), the S02/BTH fetch, each of the seven consolidated
// statements, and reading a 5,000-row worksheet through the in-process server. The sums of the units' lines
// are timed beside their anchor, a plain GROUP BY of the same rows, in turns within the same rounds, and
// their growth from 2,000 to 10,000 units beside the anchor's. Their results are compared with those of the
// bodies they replaced (consolidationold.h, EXCEPT ALL both ways); a difference fails the bench.
// Prints medians, the cores the bench may use and the load average. Run it as it is and under
// taskset -c 0,1 (the cluster it starts inherits the pinning). --small: 10 units, a 300-row worksheet, one
// run of each. CONSOLIDATION_BENCH_PLANS=1 prints the plans inside the functions.
#include "benchsupport.h"
#include "consolidationold.h"
#include "pgconnection.h"
#include "statements.h"
#include "twzkbmmemtable.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Per unit 500 lines: 100 each of B01, B02, B03 and B04, 50 of B04a, 25 of B05 and 25 of C08. The last tenth
// of the units are intermediate units whose B01 to B04 are their consolidated B0xTCTH.
struct Report {
    const char* code;
    int lines;
};
const std::vector<Report> kReports = {{"B01TC", 100}, {"B02TC", 100}, {"B03TC", 100}, {"B04TC", 100},
                                      {"B04ATC", 50}, {"B05TC", 25},  {"C08", 25}};

void copyLines(PgConnection& c, int units) {
    PgResult start(PQexec(c.raw(),
                          "COPY kveth.b0tc (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, chitiet, "
                          "so_dau, so_cuoi, cot1, tong_cong, tk411) FROM STDIN"));
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        throw std::runtime_error(PQerrorMessage(c.raw()));
    std::string buffer;
    for (int u = 1; u <= units; ++u) {
        const std::string unit = "U" + std::to_string(u);
        for (const auto& r : kReports) {
            std::string code = r.code;
            if (u > units - units / 10 && r.lines == 100)
                code += "TH";
            for (int l = 1; l <= r.lines; ++l) {
                const std::string key = std::to_string(1000 + l);
                const std::string amount = std::to_string(u * 7 + l) + ".50";
                buffer += "T1\t2025\t0\t" + unit + "\t" + code + "\t" + key + "\t" + key + "\t" +
                          (l % 10 == 0 ? "K" : "C") + "\t" + amount + "\t" + amount + "\t" + amount + "\t" +
                          amount + "\t" + amount + "\n";
            }
        }
        if (buffer.size() > (1 << 20) || u == units) {
            if (PQputCopyData(c.raw(), buffer.data(), static_cast<int>(buffer.size())) != 1)
                throw std::runtime_error(PQerrorMessage(c.raw()));
            buffer.clear();
        }
    }
    if (PQputCopyEnd(c.raw(), nullptr) != 1)
        throw std::runtime_error(PQerrorMessage(c.raw()));
    PgResult end(PQgetResult(c.raw()));
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(c.raw()));
    while (PGresult* more = PQgetResult(c.raw()))
        PQclear(more);
}

void collectNotice(void* arg, const char* message) {
    static_cast<std::string*>(arg)->append(message);
}

// A sum of the units' lines and the plain GROUP BY of the rows it reads.
struct Sum {
    std::string what;
    std::string call;
    std::string anchor;
};

std::string groupBy(const std::string& key, const std::string& reports) {
    return "SELECT " + key +
           ", sum(so_dau), sum(so_cuoi) FROM kveth.b0tc WHERE ma_dv2 = 'T1' AND nam = 2025 AND "
           "qui = 0 AND ma_bc IN (" +
           reports + ") GROUP BY " + key;
}

const std::vector<Sum> kSums = {
    {"pinsertb03tcth(..., 1)", "SELECT kveth.pinsertb03tcth('T1', 2025, 1)",
     groupBy("ma_hieu", "'B03TC', 'B03TCTH'")},
    {"pinsertb04tcth(..., 1)", "SELECT kveth.pinsertb04tcth('T1', 2025, 1)",
     groupBy("ma_ct", "'B04TC', 'B04TCTH'")},
    {"pgetsls02bth", "SELECT sum(so_cong + so_tru) FROM public.pgetsls02bth(2025, 0, 'T1')",
     groupBy("ma_hieu", "'B01TC', 'B01TCTH'")},
    {"pb01tcth", "SELECT kveth.pb01tcth(2025, 'T1')", groupBy("ma_hieu", "'B01TC', 'B01TCTH'")},
    {"pb02tcth", "SELECT kveth.pb02tcth(2025, 'T1')", groupBy("ma_hieu", "'B02TC', 'B02TCTH'")},
    // The checks of group KT99 read the units' B01TC and give a row per unit and rule.
    {"pcheck99", "SELECT count(*) FROM kveth.pcheck99(2025, 'T1')", groupBy("ma_dv, ma_hieu", "'B01TC'")},
};

// Medians of a sum and of its anchor, in ms.
struct Figure {
    double ms;
    double anchorMs;
};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The replaced bodies in schema cu; the functions whose own text stayed read the old sums through copies.
void createOldBodies(PgConnection& admin) {
    admin.exec("CREATE SCHEMA cu");
    admin.exec(kOldBodies);
    for (const std::string name : {"ptaodong_b0tcth", "pb01tcth", "pb02tcth"}) {
        std::string body = *admin.scalar("SELECT pg_get_functiondef('kveth." + name + "'::regproc)");
        const std::string before = body;
        replaceAll(body, "kveth.ptonghop_b0tc(", "cu.ptonghop_b0tc(");
        expect(body != before, name + " no longer reads ptonghop_b0tc: compare it otherwise");
        replaceAll(body, "FUNCTION kveth." + name + "(", "FUNCTION cu." + name + "(");
        admin.exec(body);
    }
}

// The rows of one query missing from the other, both ways (EXCEPT ALL): 0 when the results are equal.
long long differing(PgConnection& c, const std::string& a, const std::string& b) {
    return std::stoll(*c.scalar("SELECT count(*) FROM ((" + a + " EXCEPT ALL " + b + ") UNION ALL (" + b +
                                " EXCEPT ALL " + a + ")) x"));
}

// Each sum's result against the old body's on the bench's data; prints the outcome and fails on a difference.
void compareWithOld(PgConnection& admin) {
    createOldBodies(admin);
    std::vector<std::pair<std::string, long long>> outcomes;
    for (const char* target : {"B01TCTH", "B02TCTH", "B03TCTH", "B04TCTH", "S02BTH"}) {
        const std::string args = std::string("('T1', 2025, 0, '") + target + "')";
        outcomes.push_back({std::string("ptonghop_b0tc ") + target,
                            differing(admin, "SELECT * FROM kveth.ptonghop_b0tc" + args,
                                      "SELECT * FROM cu.ptonghop_b0tc" + args)});
    }
    outcomes.push_back({"pgetsls02bth", differing(admin, "SELECT * FROM public.pgetsls02bth(2025, 0, 'T1')",
                                                  "SELECT * FROM cu.pgetsls02bth(2025, 0, 'T1')")});
    outcomes.push_back({"pcheck99 (pkt_quytac KT99)",
                        differing(admin, "SELECT * FROM kveth.pkt_quytac(2025, 'T1', NULL, 'KT99')",
                                  "SELECT * FROM cu.pkt_quytac(2025, 'T1', NULL, 'KT99')")});
    // The statements that fill the report table: the new one's rows kept aside, then the old one's.
    for (const char* name : {"pb01tcth", "pb02tcth"}) {
        admin.exec("BEGIN");
        admin.exec(std::string("SELECT kveth.") + name + "(2025, 'T1')");
        admin.exec("CREATE TEMP TABLE moi ON COMMIT DROP AS TABLE tmpb01tc1");
        admin.exec(std::string("SELECT cu.") + name + "(2025, 'T1')");
        outcomes.push_back({name, differing(admin, "TABLE moi", "TABLE tmpb01tc1")});
        admin.exec("ROLLBACK");
    }
    // The consolidating unit's own lines, cleared before each so that a line either body left alone shows.
    for (const auto& [report, name] :
         {std::pair{"B03TCTH", "pinsertb03tcth"}, std::pair{"B04TCTH", "pinsertb04tcth"}}) {
        const std::string where =
            std::string(" WHERE ma_dv2 = 'T1' AND nam = 2025 AND ma_bc = '") + report + "'";
        const std::string clear = "UPDATE kveth.b0tcth SET so_dau = NULL, so_cuoi = NULL" + where;
        const std::string lines = "SELECT ma_ct, so_dau, so_cuoi FROM kveth.b0tcth" + where;
        admin.exec("BEGIN");
        admin.exec(clear);
        admin.exec(std::string("SELECT kveth.ptaodong_b0tcth('T1', 2025, '") + report + "', 1)");
        admin.exec("CREATE TEMP TABLE moi ON COMMIT DROP AS " + lines);
        admin.exec(clear);
        admin.exec(std::string("SELECT cu.ptaodong_b0tcth('T1', 2025, '") + report + "', 1)");
        outcomes.push_back({name, differing(admin, "TABLE moi", lines)});
        admin.exec("ROLLBACK");
    }
    std::cout << "old and new results, EXCEPT ALL both ways:";
    for (const auto& [what, rows] : outcomes)
        std::cout << " " << what << (rows == 0 ? " equal;" : " DIFFER (" + std::to_string(rows) + " rows);");
    std::cout << "\n";
    for (const auto& [what, rows] : outcomes)
        expect(rows == 0, what + ": the new result differs from the old");
}

// Loads the lines of the given number of units, times each function and prints the figures; the sums'
// figures go into `figures` by name.
void benchUnits(int units, std::map<std::string, Figure>& figures) {
    const int runs = BenchMode::runs(5);
    const int worksheetRows = BenchMode::pick(5000, 300);
    BenchDatabase bench("zared4-consbench-");
    PgConnection admin(bench.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'ĐƠN VỊ THỬ')");
    addBenchUsers(admin, "T1");
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) SELECT 'T1', 2025, 'U' || g, "
               "'Đơn vị ' || g, 'K' || (g % 10) FROM generate_series(1, $1::integer) g",
               {std::to_string(units)});
    // Templates of the bench's size; the consolidated forms and the worksheet carry the same lines.
    admin.exec("DELETE FROM kveth.dmmaubctc");
    for (const auto& r : kReports)
        admin.exec("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet) SELECT $1, "
                   "(1000 + g)::text, (1000 + g)::text, 'Chỉ tiêu ' || g, CASE WHEN g % 10 = 0 THEN 'K' "
                   "ELSE 'C' END FROM generate_series(1, $2::integer) g",
                   {r.code, std::to_string(r.lines)});
    admin.exec("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet) SELECT ma_bc || 'TH', "
               "ma_ct, ma_hieu, ten_hieu, chitiet FROM kveth.dmmaubctc WHERE ma_bc IN ('B01TC', 'B02TC', "
               "'B03TC', 'B04TC')");
    admin.exec("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet, editcong) SELECT "
               "'S02BTH', ma_ct, ma_hieu, ten_hieu, chitiet, 'C' FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
    // 20 elimination rules on B01 lines.
    admin.exec("INSERT INTO kveth.dmquytac_lay SELECT 'S02BTH', (1000 + g)::text, 'so_tru', 'B0TC', 'B01TC', "
               "(1050 + g)::text, 'so_cuoi', 1 FROM generate_series(1, 20) g");
    // The checks of group KT99: 20 rules of a B01 line against another, which the units whose amounts grow
    // along their lines fail, and one of a line against the statement's total.
    admin.exec(
        "INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, ma_bc_trai, ma_ct_trai, toan_tu, "
        "ma_bc_phai, ma_ct_phai) SELECT 'KT99', 'D', 'R' || g, 'Quy tắc ' || g, 'B01TC', (1000 + g)::text, "
        "'>=', 'B01TC', (1050 + g)::text FROM generate_series(1, 20) g");
    admin.exec(
        "INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, ma_bc_trai, ma_ct_trai, toan_tu, "
        "ma_bc_phai) VALUES ('KT99', 'T', 'TONG', 'Dòng 100 với tổng', 'B01TC', '1100', '<=', 'B01TC')");
    const auto load = BenchClock::now();
    copyLines(admin, units);
    admin.exec("ANALYZE");
    const double loadMs = msSince(load);
    expect(admin.scalar("SELECT count(*) FROM kveth.b0tc") == std::to_string(units * 500),
           "the COPY did not load every line");

    PgConnection app(bench.appConninfo());
    app.exec("SELECT kveth.pinserts02bth('T1', 2025, NULL)");
    app.exec("SELECT kveth.pinsertb03tcth('T1', 2025, NULL)");
    app.exec("SELECT kveth.pinsertb04tcth('T1', 2025, NULL)");
    compareWithOld(admin);
    auto inTransaction = [&app](const std::string& sql) {
        app.exec("BEGIN");
        app.exec(sql);
        app.exec("COMMIT");
    };
    auto timed = [](const std::function<void()>& work) {
        const auto start = BenchClock::now();
        work();
        return msSince(start);
    };
    std::cout << units << " units\nCOPY of " << units * 500 << " lines and ANALYZE: " << loadMs << " ms\n";
    // Each round times every sum and its anchor one after the other, so that both see the same load.
    std::vector<std::vector<double>> sums(kSums.size()), anchors(kSums.size());
    for (int round = 0; round < runs; ++round)
        for (std::size_t i = 0; i < kSums.size(); ++i) {
            anchors[i].push_back(timed([&] { inTransaction(kSums[i].anchor); }));
            sums[i].push_back(timed([&] { inTransaction(kSums[i].call); }));
        }
    for (std::size_t i = 0; i < kSums.size(); ++i) {
        const Figure f{median(sums[i]), median(anchors[i])};
        figures[kSums[i].what + "@" + std::to_string(units)] = f;
        std::cout << std::fixed << std::setprecision(0) << kSums[i].what << ": " << f.ms
                  << " ms; its GROUP BY: " << f.anchorMs << " ms; " << std::setprecision(2)
                  << f.ms / f.anchorMs << "x (medians of " << runs << ")\n";
    }
    std::cout.unsetf(std::ios::floatfield);
    std::cout << std::setprecision(6);

    struct Timing {
        std::string what;
        Spread ms;
    };
    std::vector<Timing> timings;
    for (const char* call :
         {"kveth.pb03btcth(2025, 'T1')", "kveth.pb04tcth2(2025, 'T1')",
          "kveth.pb04atc(2025, 0, 'T1', NULL, NULL)", "kveth.pb05tc(2025, 0, 'T1', NULL, NULL, 1)",
          "kveth.pc08(2025, 'T1', NULL, NULL)"})
        timings.push_back({call, timeMs(runs, [&] { inTransaction(std::string("SELECT ") + call); })});

    // The worksheet of another year, read as the editor reads it.
    admin.exec(
        "INSERT INTO kveth.s02bth(ma_dv2, nam, ma_ct, ma_hieu, ten_hieu, chitiet, so_cong, so_tru, "
        "editcong) SELECT 'T1', 2026, lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu ' || g, 'C', g * 1000, "
        "g, 'C' FROM generate_series(1, $1::integer) g",
        {std::to_string(worksheetRows)});
    {
        ServedBench served(bench, "T1", {Statements::S02BthLines});
        timings.push_back(
            {"S02/BTH read, " + thousands(worksheetRows) + " rows, through the server", timeMs(runs, [&] {
                 TWzKbmMemTable worksheet;
                 worksheet.SetStatement(Statements::S02BthLines);
                 worksheet.ParamByName("pnam").setValue(2026);
                 served.connection.open(worksheet);
                 expect(worksheet.RecordCount() == worksheetRows, "wrong worksheet row count");
             })});
    }
    for (const auto& t : timings)
        std::cout << t.what << ": " << t.ms.min << " / " << t.ms.median << " / " << t.ms.max
                  << " ms (min / median / max of " << runs << ")\n";

    if (getenv("CONSOLIDATION_BENCH_PLANS")) {
        // The plans of the statements inside the functions, as the server ran them.
        std::string plans;
        PQsetNoticeProcessor(admin.raw(), collectNotice, &plans);
        admin.exec("LOAD 'auto_explain'");
        admin.exec("SET auto_explain.log_min_duration = 0");
        admin.exec("SET auto_explain.log_nested_statements = on");
        admin.exec("SET auto_explain.log_analyze = on");
        admin.exec("SET auto_explain.log_level = notice");
        admin.exec("BEGIN");
        for (const auto& sum : kSums)
            admin.exec(sum.call);
        admin.exec("COMMIT");
        std::cout << plans;
    }
}

int usableCores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    std::cout << "cores: " << usableCores() << "; load average before: " << loadAverage() << "\n";
    try {
        const std::vector<int> sizes =
            BenchMode::small() ? std::vector<int>{10} : std::vector<int>{2000, 10000};
        std::map<std::string, Figure> figures;
        for (int units : sizes)
            benchUnits(units, figures);
        if (sizes.size() == 2) {
            // Growth for five times the rows, beside a GROUP BY's.
            const std::string a = "@" + std::to_string(sizes[0]), b = "@" + std::to_string(sizes[1]);
            for (const auto& sum : kSums) {
                const Figure& small = figures[sum.what + a];
                const Figure& large = figures[sum.what + b];
                std::cout << std::setprecision(2) << std::fixed << sum.what << " grows "
                          << large.ms / small.ms << "x from " << sizes[0] << " to " << sizes[1]
                          << " units; its GROUP BY " << large.anchorMs / small.anchorMs << "x\n";
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "load average: " << loadAverage() << "\n";
    return 0;
}
