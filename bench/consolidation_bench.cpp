// Speed of the consolidation on 2,000 and on 10,000 units x 500 stored lines (1,000,000 and 5,000,000 rows of
// b0tc, loaded by COPY, each size on a throwaway database of its own):
// taking the consolidated B03 again (pinsertb03tcth with ptinh_sl = 1), the S02/BTH fetch, each of the seven
// consolidated statements, and reading a 5,000-row worksheet through the in-process server. Prints the
// median of several runs of each, then whether the plans inside the functions read b0tc by b0tc_report.
// Run it pinned (taskset -c 0,1) and unpinned on an otherwise quiet machine. --small: 10 units, a 300-row
// worksheet, one run of each.
#include "benchsupport.h"
#include "pgconnection.h"
#include "statements.h"
#include "twzkbmmemtable.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <iostream>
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

// Loads the lines of the given number of units, times each function and prints the figures.
void benchUnits(int units) {
    const int runs = BenchMode::runs(7);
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
    const auto load = BenchClock::now();
    copyLines(admin, units);
    admin.exec("ANALYZE");
    const double loadMs = msSince(load);
    expect(admin.scalar("SELECT count(*) FROM kveth.b0tc") == std::to_string(units * 500),
           "the COPY did not load every line");

    PgConnection app(bench.appConninfo());
    app.exec("SELECT kveth.pinserts02bth('T1', 2025, NULL)");
    auto inTransaction = [&](const std::string& sql) {
        return [&app, sql] {
            app.exec("BEGIN");
            app.exec(sql);
            app.exec("COMMIT");
        };
    };
    struct Timing {
        std::string what;
        Spread ms;
    };
    std::vector<Timing> timings;
    timings.push_back({"pinsertb03tcth(..., 1)",
                       timeMs(runs, inTransaction("SELECT kveth.pinsertb03tcth('T1', 2025, 1)"))});
    timings.push_back({"pinsertb04tcth(..., 1)",
                       timeMs(runs, inTransaction("SELECT kveth.pinsertb04tcth('T1', 2025, 1)"))});
    timings.push_back(
        {"pgetsls02bth",
         timeMs(runs,
                inTransaction("SELECT sum(so_cong + so_tru) FROM public.pgetsls02bth(2025, 0, 'T1')"))});
    for (const char* call :
         {"kveth.pb01tcth(2025, 'T1')", "kveth.pb02tcth(2025, 'T1')", "kveth.pb03btcth(2025, 'T1')",
          "kveth.pb04tcth2(2025, 'T1')", "kveth.pb04atc(2025, 0, 'T1', NULL, NULL)",
          "kveth.pb05tc(2025, 0, 'T1', NULL, NULL, 1)", "kveth.pc08(2025, 'T1', NULL, NULL)"})
        timings.push_back({call, timeMs(runs, inTransaction(std::string("SELECT ") + call))});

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

    // The plans of the statements inside the functions, as the server ran them.
    std::string plans;
    PQsetNoticeProcessor(admin.raw(), collectNotice, &plans);
    admin.exec("LOAD 'auto_explain'");
    admin.exec("SET auto_explain.log_min_duration = 0");
    admin.exec("SET auto_explain.log_nested_statements = on");
    admin.exec("SET auto_explain.log_level = notice");
    admin.exec("BEGIN");
    for (const char* call :
         {"kveth.pinsertb03tcth('T1', 2025, 1)", "kveth.pb01tcth(2025, 'T1')", "kveth.pb04atc(2025, 0, 'T1')",
          "kveth.pb05tc(2025, 0, 'T1')", "kveth.pc08(2025, 'T1')"})
        admin.exec(std::string("SELECT ") + call);
    admin.exec("SELECT sum(so_cong + so_tru) FROM public.pgetsls02bth(2025, 0, 'T1')");
    admin.exec("COMMIT");
    std::size_t uses = 0;
    for (auto at = plans.find("b0tc_report"); at != std::string::npos; at = plans.find("b0tc_report", at + 1))
        ++uses;
    const bool seqScan = plans.find("Seq Scan on b0tc ") != std::string::npos;

    std::cout << units << " units\nCOPY of " << units * 500 << " lines and ANALYZE: " << loadMs << " ms\n";
    for (const auto& t : timings)
        std::cout << t.what << ": " << t.ms.min << " / " << t.ms.median << " / " << t.ms.max
                  << " ms (min / median / max of " << runs << ")\n";
    std::cout << "b0tc_report in the plans: " << uses
              << " times; sequential scan of b0tc: " << (seqScan ? "yes" : "no") << "\n";
    if (getenv("CONSOLIDATION_BENCH_PLANS"))
        std::cout << plans;
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    try {
        for (int units : BenchMode::small() ? std::vector<int>{10} : std::vector<int>{2000, 10000})
            benchUnits(units);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "load average: " << loadAverage() << "\n";
    return 0;
}
