// Speed of the treasury XML export: 2,000 units with ~450 stored lines each (B01 to B05, B04A, C08) in
// kveth.b0tc, the consolidated B03/B04 in kveth.b0tcth and an S02/BTH worksheet, all loaded by COPY. One
// export is the seven consolidations with their fetch through the in-process server, the XML build, the
// rule check with 851 generated rules, the save and both TKT files. Prints the median of each step (the
// consolidations overlap, as the export runs three at a time) and of the whole export. Run it pinned (taskset
// -c 0,1) on an otherwise quiet machine. --small: 5 units, one export.
#include "benchsupport.h"
#include "pgcopy.h"
#include "tktcipher.h"
#include "tktrulecheck.h"
#include "treasuryexport.h"
#include "treasurylinecodes.h"
#include "twzmultiqueryclient.h"

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace {

// Written into the loaded report, unit and worksheet rows and also set in the export's header, so
// the two cannot drift apart.
constexpr int kYear = 2025;

// Line codes of a report: the codes the line-code table knows under its key first, then filler codes up to
// `lines`.
std::vector<std::string> lineCodes(int key, int lines, const std::string& filler) {
    // The result has exactly `lines` entries: known codes are cut off at that number, and filler
    // makes up any shortfall.
    std::vector<std::string> codes;
    for (const auto& row : TreasuryLineCodes::shipped().rows())
        if (row.key == key && static_cast<int>(codes.size()) < lines)
            codes.push_back(row.code);
    // Numbering goes on from the count of known codes. With filler "92" and 10 known codes, the
    // first filler code is "920010".
    for (int i = static_cast<int>(codes.size()); i < lines; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%s%04d", filler.c_str(), i);
        codes.push_back(code);
    }
    return codes;
}

// 851 rules over the sheets the export writes, with the operator mix of the tool's table.
TktRules generatedRules() {
    // Pool of cell references from which the rules are drawn, built from the shipped line codes so
    // that the stems are ones the table knows.
    std::vector<std::string> cells;
    static const std::map<int, std::string> sheet = {
        {1, "1.1"}, {2, "2.1"}, {3, "3.1"}, {5, "5.1"}, {6, "6.1"}};
    for (const auto& row : TreasuryLineCodes::shipped().rows()) {
        // Keys in the map give a cell on their sheet, with n0 and n1 alternating by the pool's
        // size so far. Key 7 is spread over sheets 7.1 to 7.3 by section, with n0 only. Other
        // keys, such as 4, add no cell.
        if (auto s = sheet.find(row.key); s != sheet.end())
            cells.push_back("{" + s->second + "." + row.stem + ".n" + std::to_string(cells.size() % 2) + "}");
        else if (row.key == 7)
            cells.push_back("{7." +
                            std::string(row.section == "BCTC_A01_TS"       ? "1"
                                        : row.section == "BCTC_B02_PBGPBG" ? "2"
                                                                           : "3") +
                            "." + row.stem + ".n0}");
    }
    // The fixed seed makes the generator give the same numbers on each run, so timings compare
    // like with like. The pool must not be empty, since its size is the divisor in the draw.
    std::mt19937 random(851);
    auto cell = [&] { return cells[random() % cells.size()]; };
    TktRules rules;
    for (int i = 0; i < 851; ++i) {
        // The bounds give 480 rules with ==, 362 with >=, 7 with <= and 2 with !=, which makes
        // 851.
        const char* op = i < 480 ? "==" : i < 842 ? ">=" : i < 849 ? "<=" : "!=";
        // Only the == rules have three cells on the right, as a+b-c; the others compare one cell
        // with 0. The right side is drawn before the left, so reordering these lines changes the
        // rules.
        std::string right = i < 480 ? cell() + "+" + cell() + "-" + cell() : "0";
        rules.add(cell() + op + right, "Quy tắc thử " + std::to_string(i + 1));
    }
    return rules;
}

// The data must already be in COPY's text form, with a tab between fields and a newline after each
// row. Nothing is escaped here, so values must hold no tab, newline or backslash.
void copyIn(PgConnection& db, const std::string& copy, const std::string& data) {
    PgCopy::fromData(db, copy, data);
}

} // namespace

int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    const int unitCount = BenchMode::pick(2000, 5);
    const int runs = BenchMode::runs(7);
    int rc = 0;
    try {
        // Declared first so that it is destroyed last, after the admin connection and the served
        // client that depend on it.
        BenchDatabase bench("zared4-treasurybench-");
        PgConnection admin(bench.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
        addBenchUsers(admin, "DV1");

        const auto load = BenchClock::now();
        // Templates: the report's known treasury line codes and filler lines; per unit 100 + 50 + 30 + 150
        // + 40 + 30 + 50 = 450 lines.
        struct Report {
            const char* code;
            int key;
            int lines;
        };
        // The key selects the known line codes and also goes into the filler prefix, so filler
        // codes of two reports differ. The line counts must add up to 450, the figure the check
        // after loading multiplies by.
        const Report reports[] = {{"B01TC", 1, 100}, {"B02TC", 2, 50}, {"B03TC", 3, 30}, {"B04TC", 4, 150},
                                  {"B04ATC", 5, 40}, {"B05TC", 6, 30}, {"C08", 7, 50}};
        // Clears the templates of these reports first, including the two consolidated ones, so
        // that only the generated lines remain for them.
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc IN "
                   "('B01TC','B02TC','B03TC','B04TC','B04ATC','B05TC','C08','B03TCTH','B04TCTH')");
        std::string templates, units, lines, consolidated;
        // Keeps the codes of each report, so the stored lines of every unit use exactly the codes
        // that were put in the templates.
        std::map<std::string, std::vector<std::string>> codesOf;
        for (const Report& r : reports) {
            codesOf[r.code] = lineCodes(r.key, r.lines, std::string("9") + std::to_string(r.key));
            for (const std::string& c : codesOf[r.code]) {
                templates += std::string(r.code) + "\t" + c + "\t" + c + "\tChỉ tiêu " + c + "\tC\n";
                // B03TC and B04TC get a second template under the name with TH added, plus one
                // consolidated amount line per code. That makes 30 + 150 = 180 consolidated rows
                // for DV1.
                if (std::string(r.code) == "B03TC" || std::string(r.code) == "B04TC") {
                    templates += std::string(r.code) + "TH\t" + c + "\t" + c + "\tChỉ tiêu " + c + "\tC\n";
                    consolidated += "DV1\t" + std::to_string(kYear) + "\t" + r.code + "TH\t" + c + "\t" + c +
                                    "\t1234567.50\t7654321.49\n";
                }
            }
        }
        copyIn(admin, "COPY kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet) FROM STDIN", templates);
        copyIn(admin, "COPY kveth.b0tcth(ma_dv2, nam, ma_bc, ma_ct, ma_hieu, so_dau, so_cuoi) FROM STDIN",
               consolidated);
        for (int u = 1; u <= unitCount; ++u)
            units += "DV1\t" + std::to_string(kYear) + "\tU" + std::to_string(u) + "\tĐơn vị " +
                     std::to_string(u) + "\n";
        copyIn(admin, "COPY kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) FROM STDIN", units);
        for (int u = 1; u <= unitCount; ++u) {
            // The first four columns of each stored line: DV1, the year, quarter 0 and the unit's
            // code.
            const std::string unit = "DV1\t" + std::to_string(kYear) + "\t0\tU" + std::to_string(u) + "\t";
            for (const Report& r : reports)
                for (const std::string& c : codesOf[r.code]) {
                    // The amount depends on the unit and the length of the code: unit 12 with a
                    // six-character code gives 126.25.
                    const std::string v = std::to_string(u * 10 + static_cast<int>(c.size())) + ".25";
                    // Seven key columns are followed by 18 amounts: so_dau and so_cuoi, eight cot
                    // columns, tong_cong and seven tk columns. The count and order must match the
                    // column list of the COPY below, or the server refuses the row or files
                    // amounts under the wrong column.
                    lines += unit + r.code + "\t" + c + "\t" + c + "\t" + v + "\t" + v;
                    for (int k = 0; k < 8; ++k)
                        lines += "\t" + v;
                    // This is tong_cong, which repeats the same amount and is not the sum of the
                    // columns before it.
                    lines += "\t" + v;
                    for (int k = 0; k < 7; ++k)
                        lines += "\t" + v;
                    lines += "\n";
                }
            // Sends the lines in batches of 250 units, or 112,500 lines, so the text in memory
            // stays bounded. The second condition sends what is left, which in a small run is all
            // 5 units.
            if (u % 250 == 0 || u == unitCount) {
                copyIn(admin,
                       "COPY kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_dau, so_cuoi, "
                       "cot1, cot2, "
                       "cot3, cot4, cot5, cot6, cot7, cot8, tong_cong, tk411, tk413, tk421, tk4311, tk4318, "
                       "tk4681, "
                       "tk4688) FROM STDIN",
                       lines);
                // Without this the next batch would load the earlier units again and the line
                // count would no longer fit.
                lines.clear();
            }
        }
        // The worksheet covers only the codes of B01TC, with an S put before the code in ma_ct, so
        // it has 100 rows.
        std::string worksheet;
        for (const std::string& c : codesOf["B01TC"])
            worksheet += "DV1\t" + std::to_string(kYear) + "\tS" + c + "\t" + c + "\t1000\t10\n";
        copyIn(admin, "COPY kveth.s02bth(ma_dv2, nam, ma_ct, ma_hieu, so_cong, so_tru) FROM STDIN",
               worksheet);
        // Refreshes the planner's statistics after the bulk load, so the queries are planned for
        // the real table sizes from the first timed run.
        admin.exec("ANALYZE");
        // A missing value becomes "?", which can never equal the expected number. At full size
        // that number is 900,000, and it assumes the table held no rows before.
        const std::string stored = admin.scalar("SELECT count(*) FROM kveth.b0tc").value_or("?");
        expect(stored == std::to_string(unitCount * 450), "the COPY did not load every line");
        std::cout << "data: " << unitCount << " units, " << stored << " stored lines, loaded in "
                  << static_cast<int>(msSince(load) / 1000) << " s\n";

        // Both statements of each step, the fill and the select, are handed to the in-process
        // server, as the export asks for them by name.
        std::vector<StatementName> statements;
        for (const auto& step : TreasuryExport::Steps()) {
            statements.push_back(step.fill);
            statements.push_back(step.select);
        }
        ServedBench served(bench, "DV1", statements);
        // Only a reference into the served bench, which therefore has to outlive each use of the
        // client.
        TWzMultiQueryClient& client = served.client;

        // Rules and cipher are built once, ahead of the runs, so their construction is in none of
        // the timings.
        const TktRules rules = generatedRules();
        const TktCipher cipher("0123456789abcdefghijABCDEFGHIJ!@#$%^&*()");
        const fs::path out = bench.scratch() / "XML";
        fs::create_directories(out);

        TreasuryHeader header;
        header.year = kYear;
        header.chapter = "422";
        header.area = "01234";
        header.unit = "DV1";
        header.unitName = "ĐƠN VỊ THỬ";
        header.reportDate = Date::make(2026, 3, 5);

        const auto& steps = TreasuryExport::Steps();
        // The callback is told only which tables to fetch, not which step it serves, so the step
        // is found by the name of its fill statement. The names must be distinct, as the first
        // match wins.
        auto stepOf = [&](const TWzKbmMemTable& fill) {
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (fill.Statement() == steps[i].fill.name)
                    return i;
            throw std::runtime_error("unknown step " + fill.Statement());
        };
        // The export calls back from several steps at a time, so this guards the fetch times and
        // the kept lines.
        std::mutex timing;
        std::vector<std::vector<double>> fetchMs(steps.size());
        // Each step's lines as fetched, to time the writers alone.
        std::vector<std::pair<std::vector<FieldDef>, std::vector<TWzKbmMemTable::RowValues>>> fetchedLines(
            steps.size());
        std::vector<double> consolidateMs, buildMs, checkMs, saveMs, tktMs, totalMs;
        // Overwritten by each run, so the figure printed at the end is that of the last one.
        int failedRules = 0;
        for (int run = 0; run < runs; ++run) {
            const auto total = BenchClock::now();
            // Each run gets a new export object, so no document or state is carried over from the
            // run before.
            TreasuryExport work(TreasuryLineCodes::shipped());
            const auto consolidate = BenchClock::now();
            // The clock covers the whole of Build, including the work the callback does around the
            // fetch, and not just the queries.
            work.Build(
                header, "DV1",
                [&](TWzKbmMemTable& fill, TWzKbmMemTable& select) {
                    const auto start = BenchClock::now();
                    // Fill and select travel in one request, with the fill first because the
                    // select reads what it produced.
                    client.GetMultiQueryData({&fill, &select});
                    // Taken before the lock, so waiting for another step's bookkeeping does not
                    // count as fetch time.
                    const double ms = msSince(start);
                    const std::lock_guard<std::mutex> lock(timing);
                    const std::size_t i = stepOf(fill);
                    fetchMs[i].push_back(ms);
                    // Lines are copied in the first run only. The copying falls inside that run's
                    // consolidation and total times; with several runs the median dampens it, with
                    // a single run it counts in full.
                    if (run == 0) {
                        fetchedLines[i].first = select.FieldDefs();
                        for (int r = 0; r < select.StoredRowCount(); ++r)
                            fetchedLines[i].second.push_back(select.StoredRow(r));
                    }
                },
                [](const std::string&) {}, false, false);
            consolidateMs.push_back(msSince(consolidate));

            const auto check = BenchClock::now();
            // Checks the document in memory, before it is saved.
            const TktRuleCheckResult result =
                TktRuleCheck(rules, SheetSectionMap::shipped()).KiemTraRule(work.Builder().Document());
            checkMs.push_back(msSince(check));
            failedRules = result.lSoLoi + result.lSoCanhBao;

            const fs::path xml = out / ("run" + std::to_string(run) + ".XML");
            const auto save = BenchClock::now();
            work.Builder().Save(xml);
            saveMs.push_back(msSince(save));

            bool tktFailed = false;
            const auto tkt = BenchClock::now();
            // Failure shows up as a log line that begins with CẢNH BÁO, so the log callback looks
            // for that prefix at position 0. Once set, the flag stays set whatever lines follow.
            // The cipher is returned as a copy of the one built earlier.
            TreasuryExport::WriteTktFiles(
                xml, [&] { return cipher; },
                [&](const std::string& line) { tktFailed = tktFailed || line.rfind("CẢNH BÁO", 0) == 0; });
            tktMs.push_back(msSince(tkt));
            // Stops the bench, since the time of a write that failed would distort the median.
            if (tktFailed)
                throw std::runtime_error("the TKT files were not written");
            // Taken before the clean-up, so removing the run's files is not part of the export's
            // time.
            totalMs.push_back(msSince(total));
            // Empties the directory so that each run writes into a fresh one and files do not pile
            // up.
            fs::remove_all(out);
            fs::create_directories(out);
        }

        // The seven writers alone, over the fetched lines.
        std::vector<TWzKbmMemTable> tables(steps.size());
        for (int run = 0; run < runs; ++run) {
            for (std::size_t i = 0; i < steps.size(); ++i)
                tables[i].LoadRows(fetchedLines[i].first, fetchedLines[i].second);
            // The clock starts after the tables are loaded, so only creating the builder, starting
            // it and writing are measured.
            const auto build = BenchClock::now();
            TreasuryXmlBuilder builder(TreasuryLineCodes::shipped());
            builder.Start(header);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // Follows the order of the export's step list. Only N0N1 needs the section and key
                // passed in, because it serves several reports. A new writer kind needs its own
                // case, or its step would be passed over without a word.
                switch (steps[i].writer) {
                case TreasuryExport::Writer::N0N1:
                    builder.WriteN0N1(steps[i].section, steps[i].key, tables[i]);
                    break;
                case TreasuryExport::Writer::B04:
                    builder.WriteB04(tables[i]);
                    break;
                case TreasuryExport::Writer::B04A:
                    builder.WriteB04A(tables[i]);
                    break;
                case TreasuryExport::Writer::B05:
                    builder.WriteB05(tables[i]);
                    break;
                case TreasuryExport::Writer::C08:
                    builder.WriteC08(tables[i]);
                    break;
                }
            }
            buildMs.push_back(msSince(build));
        }

        // A step without lines would make its fetch and its writer look fast for no work, so the
        // bench ends here before printing any figures.
        for (std::size_t i = 0; i < steps.size(); ++i)
            expect(!fetchedLines[i].second.empty(), std::string("no lines from ") + steps[i].log);
        std::cout << std::fixed << std::setprecision(1);
        // These medians come from overlapping steps, so their sum can exceed the wall time printed
        // below them. The left alignment set here lasts for the later rows, while the width has to
        // be given again for each label.
        for (std::size_t i = 0; i < steps.size(); ++i)
            std::cout << "  " << std::setw(48) << std::left << steps[i].log << median(fetchMs[i]) << " ms, "
                      << fetchedLines[i].second.size() << " lines\n";
        std::cout << std::setw(50) << "seven consolidations + fetch, 3 at a time" << median(consolidateMs)
                  << " ms (wall)\n"
                  << std::setw(50) << "XML build (seven writers)" << median(buildMs) << " ms\n"
                  << std::setw(50) << "rule check, 851 rules" << median(checkMs) << " ms (" << failedRules
                  << " failed)\n"
                  << std::setw(50) << "save" << median(saveMs) << " ms\n"
                  << std::setw(50) << "TKT JSON + TKT XML" << median(tktMs) << " ms\n"
                  << std::setw(50) << "whole export" << median(totalMs) << " ms (median of " << runs
                  << ", target 2000 ms)\n"
                  << "load average: " << loadAverage() << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        // The code is returned after the try block, when the client, the connection and the bench
        // database have already been destroyed.
        rc = 1;
    }
    return rc;
}
