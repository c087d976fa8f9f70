// Report production, timed. Through the real report functions on a throwaway cluster and the in-process
// application server: (a) a 10,000-line B01/BCTC, function + fetch + layout + PDF; (b) B01/BCQT over 2,000
// units x 40 lines x 12 classifications, function + fetch + cross-tab + PDF. Client side alone: layout of a
// 10,000-line report to PDF, a 2,000-column settlement cross-tab paged four columns a block, and XLSX export
// and template fill of 100,000 cells; (e) the trial balance over 2,000 and 10,000 units beside a GROUP BY of
// its rows and (f) the B1TK workbook over 2,000 units (a cluster of their own for each size); the settlement
// reports' part I, part II and B07, the per-unit part-I listing to XLSX and the checks of group KT99 (a
// cluster of their own); the B01.1 approval notice workbook (40 lines x 60 columns, 500 part-II rows); (l)
// the part-I listing of 80,000 and 400,000 rows to XLSX beside libxlsxwriter writing the same cells, with the
// memory the fill takes. Run it pinned and on all cores (the cluster inherits the pinning):
//   taskset -c 0,1 build/bench/report_bench
//   build/bench/report_bench
// --client leaves out the server part; --listing runs (l) alone, --trial-balance (e) and (f) alone. Prints
// the median of five runs of each.
// --small: 20 units and a few hundred lines, rows or columns in each case, one run of each.
#include "approvalnotice.h"
#include "benchsupport.h"
#include "crosstab.h"
#include "docxtemplate.h"
#include "gridworkbookexport.h"
#include "listingreports.h"
#include "notessections.h"
#include "outputfolder.h"
#include "pgconnection.h"
#include "reportkinds.h"
#include "reportlayout.h"
#include "reportrenderer.h"
#include "statementcatalogue.h"
#include "statements.h"
#include "tbaserpform.h"
#include "templatelocator.h"
#include "trialbalancereports.h"
#include "twzkbmmemtable.h"
#include "twzmemtablemodel.h"
#include "twzmultiqueryclient.h"
#include "xlsxpackage.h"
#include "xlsxtemplate.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Only the name and the type are set; the other members of FieldDef keep what its default
// construction gives them. Column order in a table comes from the order of the vector these go
// into, so that order has to match the order of the values in each row handed to LoadRows.
FieldDef field(const char* name, ValueType type) {
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// Units of the server cases; lines (or rows) of the large reports.
int units() {
    // benchTrialBalanceOf compares its own unit count with this value to decide whether it is at
    // the first size, so the first size in benchTrialBalance has to come from this same call. With
    // another number there, case (f) and the fixed 1,000 ms target would drop out.
    return BenchMode::pick(2000, 20);
}
int manyLines() {
    return BenchMode::pick(10000, 300);
}
int runs() {
    return BenchMode::runs(5);
}
QString counted(long long count) {
    return QString::fromStdString(thousands(count));
}

// A case that fails is reported and the others still run; the bench then ends with an error.
bool failed = false;
// Keeps one case's exception from ending the run: it goes to stderr under the case's name and sets
// `failed`, which main turns into exit code 1. The exception has left `work` by then, so the
// case's local clusters, connections and tables are already destroyed when the next case starts.
// Only exceptions derived from std::exception are held back here.
void runCase(const char* what, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", what, e.what());
        failed = true;
    }
}

// A time equal to the target counts as met: 1000.0 against 1000 prints no mark, 1000.1 prints
// MISSED although both may round alike elsewhere. A missed target is information only; it leaves
// `failed` alone, so the exit code depends on exceptions and not on speed.
void report(const char* what, double ms, double targetMs) {
    std::printf("%-58s %9.1f ms  (target %.0f ms%s)\n", what, ms, targetMs, ms <= targetMs ? "" : ", MISSED");
}

// A catalogue statement run directly, its parameters given by lower-case name (the others NULL).
PgResult runStatement(PgConnection& connection, const char* name,
                      const std::map<std::string, std::string>& values) {
    // The result of find is dereferenced at once, so `name` must be a statement the catalogue
    // holds. The reference saves copying the scan result, whose `names` give the parameters in the
    // order the SQL expects them.
    const SqlParameterScanner::Result& scanned = StatementCatalogue::instance().find(name)->scanned;
    // Parameters are bound by position, so the vector follows scanned.names and not the order of
    // the map. The loop copies each name because it lowers it in place: a parameter spelt PNam is
    // looked up as "pnam". A name the caller did not give becomes nullopt, which is how a NULL is
    // sent; a misspelt key in `values` therefore shows up as a NULL and not as an error.
    std::vector<std::optional<std::string>> params;
    for (std::string n : scanned.names) {
        // The character is taken as unsigned char because std::tolower is undefined for negative
        // values, which a plain char can hold for bytes above 127.
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::tolower(ch); });
        const auto it = values.find(n);
        params.push_back(it == values.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    return connection.exec(scanned.sql, params);
}

// The cross-tab in blocks of four columns, the first on `first` and the others on `further`, to one PDF;
// returns the number of blocks.
int writeCrossTabPdf(const CrossTab& tab, const ReportLayout& first, const ReportLayout& further,
                     const QString& file) {
    // Both fours are block widths, for the first block and for the further ones. The plan works on
    // field positions of the cross-tab table, with the fixedCount leading fields being those that
    // belong to the lines and not to a classification.
    const auto plan = planBlocks(tab.table->FieldCount(), tab.fixedCount, 4, 4);
    // Each block gets its own copy of a layout, since applyCrossBlock changes the layout it is
    // given; `first` and `further` stay as loaded and serve the next timed run again.
    std::vector<ReportLayout> layouts;
    layouts.reserve(plan.size());
    for (std::size_t b = 0; b < plan.size(); ++b) {
        layouts.push_back(b == 0 ? first : further);
        applyCrossBlock(layouts.back(), tab, plan[b]);
    }
    // One ReportData is copied into all parts: the blocks show the same rows and differ just in
    // their layout. It holds a bare pointer to the table that `tab` owns, so `tab` has to live
    // until rendering is done.
    ReportData data;
    data.dataSets["P1"] = tab.table.get();
    // The parts keep the addresses of elements of `layouts`, which is why they are gathered in a
    // second loop, once that vector is complete. Adding a layout after this point could move the
    // elements and leave the pointers dangling.
    std::vector<ReportRenderer::Part> parts;
    for (const ReportLayout& layout : layouts)
        parts.push_back({&layout, data});
    ReportRenderer::WritePdf(ReportRenderer::Render(parts), file);
    return static_cast<int>(plan.size());
}

// (e) The consolidated trial balance of year `year` (level 12) beside a plain GROUP BY of the period's rows
// by account with the eight sums, the two timed in turns within the same rounds so that both see the same
// load. Without `targetMs` the target is twice the GROUP BY.
void benchTrialBalanceLines(PgConnection& app, int year, const QString& what,
                            std::optional<double> targetMs = std::nullopt) {
    // The yardstick reads the same unit group, year and quarter as the statement timed beside it
    // and makes the eight sums the trial balance needs at the least. The year is an int, so
    // joining it into the text needs no quoting.
    const std::string anchor = "SELECT tk, sum(du_no1), sum(du_co1), sum(ps_no), sum(ps_co), sum(lk_no), "
                               "sum(lk_co), sum(du_no2), sum(du_co2) FROM kveth.cdtk WHERE ma_dv2 = 'T1' AND "
                               "nam = " +
                               std::to_string(year) + " AND qui = 1 GROUP BY tk";
    // One pair of timings is added per round, so both vectors have the same length and their
    // medians cover the same stretch of time. Within a round the GROUP BY goes first. Both times
    // include bringing the result to the client.
    std::vector<double> cdtk, groupBy;
    int accounts = 0;
    for (int round = 0; round < runs(); ++round) {
        auto start = BenchClock::now();
        app.exec(anchor);
        groupBy.push_back(msSince(start));
        start = BenchClock::now();
        accounts =
            runStatement(app, "qCDTKFunction",
                         {{"pma_dv2", "T1"}, {"pnam", std::to_string(year)}, {"pqui", "1"}, {"pbactk", "12"}})
                .rows();
        cdtk.push_back(msSince(start));
    }
    // Without this an empty result, for example for a year with no rows, would pass as a very fast
    // run.
    expect(accounts > 0, "pcdtk gave no lines");
    const double ms = median(cdtk), anchorMs = median(groupBy);
    // `what` arrives with its unit count filled in and "%2" still open; arg puts the line count
    // into the lowest marker left. With no fixed target, a GROUP BY median of 300 ms gives a
    // target of 600 ms. The ratio printed below is against the GROUP BY in both cases, so 450 ms
    // then reads as 1.50x.
    report(qPrintable(what.arg(accounts)), ms, targetMs.value_or(2 * anchorMs));
    std::printf("    its GROUP BY: %.1f ms; pcdtk %.2fx (target 2x); load average %s\n", anchorMs,
                ms / anchorMs, loadAverage().c_str());
}

// The units' lowest rows as the trial balance found them before the rows carried their mark: each unit's rows
// of the period in account order, a row lowest when the next does not begin with its account. Only here, in a
// schema of the bench's own, to compare with.
constexpr const char* kOldLowestRows = R"sql(
CREATE SCHEMA cu;
CREATE FUNCTION cu.pcdtk_la(pma_dv2 text, pnam integer, pqui integer, pma_khoi text, pma_dv text, ptk text)
RETURNS TABLE (ma_dv varchar, tk varchar, du_no1 numeric, du_co1 numeric, ps_no numeric, ps_co numeric,
               lk_no numeric, lk_co numeric, du_no2 numeric, du_co2 numeric)
LANGUAGE sql STABLE AS $$
    WITH d AS (
        SELECT c.ma_dv, c.tk, coalesce(c.du_no1, 0) AS du_no1, coalesce(c.du_co1, 0) AS du_co1,
               coalesce(c.ps_no, 0) AS ps_no, coalesce(c.ps_co, 0) AS ps_co,
               coalesce(c.lk_no, 0) AS lk_no, coalesce(c.lk_co, 0) AS lk_co, c.du_no2, c.du_co2,
               lead(c.tk) OVER (PARTITION BY c.ma_dv ORDER BY c.tk COLLATE "C") AS tk_sau
          FROM kveth.cdtk c
         WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui
           AND (pma_dv IS NULL OR c.ma_dv = pma_dv)
           AND (ptk IS NULL OR starts_with(c.tk COLLATE "C", ptk COLLATE "C"))
           AND (pma_khoi IS NULL OR EXISTS (SELECT 1 FROM kveth.dmdv u
                                            WHERE u.ma_dv2 = pma_dv2 AND u.nam = pnam AND u.ma_hieu = c.ma_dv
                                              AND u.ma_khoi = pma_khoi))
    )
    SELECT d.ma_dv, d.tk, d.du_no1, d.du_co1, d.ps_no, d.ps_co, d.lk_no, d.lk_co,
           CASE WHEN d.du_no2 IS NOT NULL OR d.du_co2 IS NOT NULL THEN coalesce(d.du_no2, 0)
                ELSE greatest(d.du_no1 - d.du_co1 + d.ps_no - d.ps_co, 0) END,
           CASE WHEN d.du_no2 IS NOT NULL OR d.du_co2 IS NOT NULL THEN coalesce(d.du_co2, 0)
                ELSE greatest(d.du_co1 - d.du_no1 + d.ps_co - d.ps_no, 0) END
      FROM d
     WHERE d.tk_sau IS NULL OR NOT starts_with(d.tk_sau COLLATE "C", d.tk COLLATE "C")
$$;
)sql";

// The lowest rows of year `year` against the old way of finding them (EXCEPT ALL both ways): of every unit,
// of one unit, and of one account with its sub-accounts; a difference fails the bench.
void compareLowestRows(PgConnection& admin, int year, const std::string& account) {
    // The first four arguments of both functions: unit group, year, quarter 1 and no block. Each
    // entry of `choices` supplies the last two, the unit and the leading digits of the account.
    // 'U00002' exists at all sizes because the units are numbered from 1 with five digits.
    const std::string period = "'T1', " + std::to_string(year) + ", 1, NULL, ";
    long long differing = 0;
    const std::string choices[] = {"NULL, NULL", "'U00002', NULL", "NULL, '" + account + "'"};
    for (const std::string& rest : choices) {
        const std::string now = "SELECT * FROM kveth.pcdtk_la(" + period + rest + ")";
        const std::string before = "SELECT * FROM cu.pcdtk_la(" + period + rest + ")";
        // EXCEPT ALL counts duplicates, which a plain EXCEPT would hide: a row found twice by one
        // way and once by the other counts as 1. A row whose amount differs counts as 2, once from
        // each direction. The rows are compared by column position, so both functions must return
        // the same columns in the same order. count(*) yields a row even with no differences, so
        // the scalar can be dereferenced.
        differing += std::stoll(*admin.scalar("SELECT count(*) FROM ((" + now + " EXCEPT ALL " + before +
                                              ") UNION ALL (" + before + " EXCEPT ALL " + now + ")) x"));
    }
    std::printf("    lowest rows of %d against the old way, EXCEPT ALL both ways: %lld rows differ\n", year,
                differing);
    // Checked after the printing, so that the number of differing rows is on the output before the
    // exception ends the case.
    expect(differing == 0, "the lowest rows differ from the old way's");
}

// (e) at one number of units; with (f) at the first.
void benchTrialBalanceOf(int unitCount, const QTemporaryDir& dir) {
    // A fresh cluster for each size, so the rows, statistics and cached pages of one size do not
    // bear on the timings of the other. It is removed from scope with this function, after the
    // connections declared below it.
    BenchDatabase bench("zared4-tbbench-");
    PgConnection admin(bench.superuserConninfo());
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) SELECT 'T1', 2025, 'U' || "
               "lpad(g::text, 5, '0'), "
               "'Đơn vị số ' || g FROM generate_series(1, " +
               std::to_string(unitCount) + ") g");
    // 30 parents of three digits, 101 to 130, each with nine children formed by appending a digit:
    // 101 has 1011 to 1019. That makes 300 accounts, of which the 270 children are lowest, since
    // no other code begins with theirs.
    admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, ten_hieu, loai_tk, trong_bang) "
               "SELECT 'T1', 2025, (100 + p)::text || CASE WHEN c = 0 THEN '' ELSE c::text END, "
               "'Tài khoản ' || p || '.' || c, CASE WHEN c = 0 THEN 'T' ELSE 'C' END, 1 "
               "FROM generate_series(1, 30) p, generate_series(0, 9) c");
    // Joins every unit with every account of T1 without asking for the account's year, so it has
    // to run before the 3,000 accounts of 2026 are inserted below; after them each unit would get
    // 3,300 rows instead of 300. At 2,000 units it stores 600,000 rows. Parents carry 1003 and
    // children 1004 in du_no1, so taking a parent for a lowest row changes the sums.
    admin.exec(
        "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co) "
        "SELECT 'T1', 2025, 1, d.ma_hieu, t.ma_hieu, 1000 + length(t.ma_hieu), 0, 250, 125, 500, 375 "
        "FROM kveth.dmdv d, kveth.dmtk t WHERE d.ma_dv2 = 'T1' AND t.ma_dv2 = 'T1'");
    // The same number of rows over a chart of 3,000 accounts: each unit sends the 30 parents of its tenth.
    admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, ten_hieu, loai_tk, trong_bang) "
               "SELECT 'T1', 2026, (1000 + p)::text || CASE WHEN c = 0 THEN '' ELSE c::text END, "
               "'Tài khoản ' || p || '.' || c, CASE WHEN c = 0 THEN 'T' ELSE 'C' END, 1 "
               "FROM generate_series(1, 300) p, generate_series(0, 9) c");
    // The remainder of the unit's number by ten picks its block of 30 parents: unit 7 sends 1211
    // to 1240 and unit 10 sends 1001 to 1030, each with nine children, again 300 rows a unit. The
    // units are entered for 2025 alone, which is why the join asks for that year while the rows
    // stored belong to 2026.
    admin.exec(
        "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co) "
        "SELECT 'T1', 2026, 1, d.ma_hieu, (1000 + (g % 10) * 30 + p)::text || CASE WHEN c = 0 THEN '' "
        "ELSE c::text END, 1000 + c, 0, 250, 125, 500, 375 FROM generate_series(1, " +
        std::to_string(unitCount) +
        ") g JOIN kveth.dmdv d ON d.ma_dv2 = 'T1' AND d.nam = 2025 AND "
        "d.ma_hieu = 'U' || lpad(g::text, 5, '0'), generate_series(1, 30) p, generate_series(0, 9) c");
    // Gives the planner statistics for the rows just loaded and settles the fresh pages before
    // anything is timed; otherwise that work could fall into the first measured runs. VACUUM
    // cannot run inside a transaction block, so this stays a statement of its own.
    admin.exec("VACUUM ANALYZE");
    admin.exec(kOldLowestRows);
    // The account has to exist in the year compared, or the third choice would compare two empty
    // results. 101 covers itself and its nine children in 2025; 1001 does so in 2026, where the
    // units whose number ends in 0 send it.
    compareLowestRows(admin, 2025, "101");
    compareLowestRows(admin, 2026, "1001");
    // Loading and comparing went through the superuser's connection; the timed statements go
    // through the application's, so that they run with the rights and settings the program has.
    PgConnection app(bench.appConninfo());
    // The first size is held to a fixed 1,000 ms. The larger one passes nullopt, so its target
    // follows from the GROUP BY measured in the same rounds.
    const bool first = unitCount == units();
    const auto target = first ? std::optional<double>(1000) : std::nullopt;
    benchTrialBalanceLines(
        app, 2025, QStringLiteral("(e) pcdtk, %1 units x 300 accounts (%2 lines)").arg(counted(unitCount)),
        target);
    benchTrialBalanceLines(
        app, 2026, QStringLiteral("(e) pcdtk, %1 units x 3,000 accounts (%2 lines)").arg(counted(unitCount)),
        target);
    if (!first)
        return;

    // Declared outside the timed blocks because the second block reads what the first one loaded.
    // After several runs they hold the rows of the last fetch, which is the same data each time.
    TWzKbmMemTable rows, totals, dbf2;
    const double fetchMs = medianMs(runs(), [&] {
        // The rows and totals statements are given no values, so what they return depends on the
        // function called just before them on this connection. The transaction keeps the three
        // together, and their order matters. An exception skips the COMMIT and leaves the case,
        // which closes the connection.
        app.exec("BEGIN");
        runStatement(app, "qB1TKFunction",
                     {{"pma_dv2", "T1"}, {"pnam", "2025"}, {"pqui", "1"}, {"ptk", "101"}});
        const PgResult r = runStatement(app, "qB1TKRows", {});
        const PgResult t = runStatement(app, "qB1TKTotals", {});
        app.exec("COMMIT");
        std::vector<FieldDef> fields;
        // The first four columns are text and the rest amounts. The conversion of the values below
        // uses the same limit of 4; if one changes without the other, values no longer agree with
        // the types of their fields.
        for (int c = 0; c < r.columns(); ++c)
            fields.push_back(field(r.columnName(c).c_str(), c < 4 ? ValueType::Text : ValueType::Decimal));
        std::vector<TWzKbmMemTable::RowValues> values;
        for (int i = 0; i < r.rows(); ++i) {
            TWzKbmMemTable::RowValues row;
            // NULL is asked for before anything else, so an absent amount stays an empty Value and
            // does not become zero or reach Decimal::parse as text.
            for (int c = 0; c < r.columns(); ++c)
                row.push_back(r.isNull(i, c) ? Value()
                              : c < 4        ? Value(r.value(i, c))
                                             : Value(Decimal::parse(r.value(i, c))));
            values.push_back(std::move(row));
        }
        rows.LoadRows(std::move(fields), std::move(values));
        TWzKbmMemTable::RowValues sums;
        std::vector<FieldDef> sumFields;
        for (int c = 0; c < t.columns(); ++c) {
            sumFields.push_back(field(t.columnName(c).c_str(), ValueType::Decimal));
            // The totals are read from row 0 alone and are amounts in all columns, so the
            // statement has to return a row; a NULL sum stays empty.
            sums.push_back(t.isNull(0, c) ? Value() : Value(Decimal::parse(t.value(0, c))));
        }
        totals.LoadRows(std::move(sumFields), {std::move(sums)});
    });
    const double fillMs = medianMs(runs(), [&] {
        // Building the header is part of the timed fill, as it depends on the totals just fetched.
        // The account code repeats the 101 asked for in the fetch, so that the heading fits the
        // rows below it.
        TrialBalanceReports::B1TKHeader header;
        header.ten2 = "Sở Tài chính";
        header.accountCode = "101";
        header.accountName = "Tài khoản 1.0";
        header.quarter = 1;
        header.year = 2025;
        header.title1 = "Bảng cân đối tài khoản";
        header.totals = TrialBalanceReports::Totals(totals);
        TrialBalanceReports::FillDbf2(dbf2, header);
        XlsxTemplate::Fill(TemplateLocator::Find(TemplateLocator::kXls, "B1TK.XLSX"),
                           dir.filePath("b1tk.xlsx"), {{"dbf2", &dbf2}, {"tmp", &rows}});
    });
    report(qPrintable(QStringLiteral("(f) B1TK, %1 units: pb1tk and its rows").arg(rows.RecordCount())),
           fetchMs, 1000);
    // Every unit was given a row for account 101 and its children, so a missing unit means the
    // function dropped one. The timing has already been printed with the count found.
    expect(rows.RecordCount() == unitCount, "pb1tk did not give a row for every unit");
    report(qPrintable(QStringLiteral("(f) B1TK, %1 units: header and workbook fill").arg(counted(unitCount))),
           fillMs, 1000);
    // The sum of two separate medians, which need not come from the same run; it stands for the
    // whole path without timing it a third time.
    report(qPrintable(QStringLiteral("(f) B1TK, %1 units to XLSX in all").arg(counted(unitCount))),
           fetchMs + fillMs, 1000);
}

// The sizes are 2,000 and 10,000 units, or 20 and 40 with --small. They have to differ, since case
// (f) is tied to the first by its number and would otherwise run twice.
void benchTrialBalance(const QTemporaryDir& dir) {
    for (const int unitCount : {units(), BenchMode::pick(10000, 40)})
        benchTrialBalanceOf(unitCount, dir);
}

// (d) The notes document B04/BCTC: 5,000 lines (300 small) cut into the shipped template's 79 sections and
// filled.
void benchB04Notes(const QTemporaryDir& dir) {
    // A .docx file is a zip package whose text is in word/document.xml, so the section keys are
    // read from the shipped template itself. A section added to the template then gets its share
    // of lines here without a change to this bench.
    const QString templateFile = TemplateLocator::Find(TemplateLocator::kXls, QStringLiteral("b04tc.docx"));
    const QString document =
        QString::fromUtf8(XlsxPackage(templateFile).Read(QStringLiteral("word/document.xml")));
    // The part between "{{#sec:" and "}}" is the key, so {{#sec:X}} gives X. Keys keep the order
    // of the document. At least one must be found, because the line loop below divides by their
    // number.
    std::vector<std::string> keys;
    for (const auto& m : QRegularExpression(QStringLiteral("\\{\\{#sec:([^}]+)\\}\\}")).globalMatch(document))
        keys.push_back(m.captured(1).toStdString());
    TWzKbmMemTable sections;
    std::vector<TWzKbmMemTable::RowValues> sectionRows;
    for (const std::string& key : keys)
        sectionRows.push_back({Value(key)});
    sections.LoadRows({field("ma_ct", ValueType::Text)}, std::move(sectionRows));

    // Three texts and two amounts here, then nine cot fields and tong_cong: 15 fields. The value
    // loop starts at index 3 and relies on all fields from there on being decimals.
    std::vector<FieldDef> fields = {field("ma_ct", ValueType::Text), field("ma_ct0", ValueType::Text),
                                    field("ten_hieu", ValueType::Text), field("so_dau", ValueType::Decimal),
                                    field("so_cuoi", ValueType::Decimal)};
    for (int c = 1; c <= 9; ++c)
        fields.push_back(field(("cot" + std::to_string(c)).c_str(), ValueType::Decimal));
    fields.push_back(field("tong_cong", ValueType::Decimal));
    std::vector<TWzKbmMemTable::RowValues> rows;
    const int lineCount = BenchMode::pick(5000, 300);
    for (int i = 0; i < lineCount; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", i / static_cast<int>(keys.size()));
        // The ampersand in the caption is there for the fill to escape: put raw into the
        // document's XML it would make the file unreadable. The empty second value leaves ma_ct0
        // null.
        TWzKbmMemTable::RowValues row = {
            Value(keys[static_cast<std::size_t>(i) % keys.size()] + suffix), Value(),
            Value("Chỉ tiêu thuyết minh số " + std::to_string(i) + " & chi tiết")};
        for (std::size_t f = 3; f < fields.size(); ++f)
            row.push_back(Decimal::fromInt64(static_cast<long long>(i) * 1000003 - 7000000000LL));
        rows.push_back(std::move(row));
    }
    // The lines were made going round the sections, so neighbours belong to different ones.
    // Sorting by code brings the lines of a section together in the order of their suffixes. This
    // is preparation and stays outside the timing.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a[0].toText() < b[0].toText(); });
    TWzKbmMemTable lines;
    lines.LoadRows(std::move(fields), std::move(rows));
    TWzKbmMemTable header;
    header.LoadRows({field("TEN_CQ1", ValueType::Text), field("NAM", ValueType::Int)},
                    {{"SỞ TÀI CHÍNH", 2025}});

    // Splitting the lines into sections is timed with the fill, because the program has to do both
    // for each document. `data` points at the header table, which outlives the runs.
    const double fillMs = medianMs(runs(), [&] {
        DocxTemplate::Data data;
        data.header = &header;
        data.sections = NotesSections::Split(lines, sections);
        DocxTemplate::Fill(templateFile, dir.filePath("B04TC.DOCX"), data);
    });
    report(qPrintable(QStringLiteral("(d) B04 notes, %1 sections, %2 lines: fill")
                          .arg(keys.size())
                          .arg(counted(lineCount))),
           fillMs, 1000);
}

// Memory tables on catalogue statements, the year and the whole-year quarter bound, units and blocks left
// null.
std::vector<std::unique_ptr<TWzKbmMemTable>> statements(const std::vector<StatementName>& names) {
    // The tables come back in the order of `names`, and callers pick results by that position:
    // with the function first and its lines second, the lines are tables[1]. Each table is held by
    // its own pointer, so its address stays the same while the vector grows or is moved.
    std::vector<std::unique_ptr<TWzKbmMemTable>> tables;
    for (StatementName name : names) {
        tables.push_back(std::make_unique<TWzKbmMemTable>());
        // The statement is set before the parameters are looked up, since they are the parameters
        // of that statement. find gives null for a statement without the name, and such a table is
        // left as it is.
        tables.back()->SetStatement(name);
        if (Param* year = tables.back()->Params().find("pnam"))
            year->setValue(2025);
        if (Param* quarter = tables.back()->Params().find("pqui"))
            quarter->setValue(0);
    }
    return tables;
}

// Borrowed pointers for the client call; `tables` keeps ownership and must outlive the call that
// uses them. The order is kept, so the function statement still comes before those that read its
// result.
std::vector<TWzKbmMemTable*> raw(const std::vector<std::unique_ptr<TWzKbmMemTable>>& tables) {
    std::vector<TWzKbmMemTable*> out;
    for (const auto& t : tables)
        out.push_back(t.get());
    return out;
}

// Unit DV1 with its units, their administrator and accountant.
void addUnits(PgConnection& admin) {
    // The units are named U1, U2 and so on without leading zeros, unlike those of the trial
    // balance; the rows stored by the server cases build 'U' || u the same way and would match no
    // unit otherwise. Odd numbers go to block K1 and even ones to K0.
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', 'SỞ THỬ', 'ĐƠN VỊ THỬ')");
    addBenchUsers(admin, "DV1");
    admin.exec(
        "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) SELECT 'DV1', 2025, 'U' || u, "
        "'Đơn vị ' || u, 'K' || (u % 2) FROM generate_series(1, $1::integer) u",
        {std::to_string(units())});
}

// The B01/BCTC template replaced by 10,000 lines (every tenth the sum of the nine before it) with three
// units' statements; the B01/BCQT template by 40 lines (the same shape) with every unit x 12 classifications.
void fillServerData(PgConnection& admin) {
    addUnits(admin);
    const char* lines = "SELECT lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu số ' || g, g::text, "
                        "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, CASE WHEN g % 10 = 0 THEN "
                        "(SELECT string_agg('+' || h, ';') || ';' FROM generate_series(g - 9, g - 1) h) END "
                        "FROM generate_series(1, ";
    // The template lines already present go first; they would otherwise be added to the counted
    // lines and could clash with their codes.
    admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
    admin.exec(
        std::string("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) "
                    "SELECT 'B01TC', * FROM (") +
        lines + std::to_string(manyLines()) + ") g) l");
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, chitiet, so_cuoi, so_dau) "
        "SELECT 'DV1', 2025, 0, 'U' || u, 'B01TC', m.ma_ct, m.ma_hieu, m.chitiet, u * 1000000 + "
        "m.ma_hieu::int, "
        "-(u * 1000 + m.ma_hieu::int) FROM kveth.dmmaubctc m, generate_series(1, 3) u WHERE m.ma_bc = "
        "'B01TC'");
    admin.exec("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B01QT'");
    admin.exec(
        std::string("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) "
                    "SELECT 'B01QT', * FROM (") +
        lines + "40) g) l");
    admin.exec(
        "INSERT INTO kveth.b01qt(ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan, loai, khoan, tien) "
        "SELECT 'DV1', 2025, 0, 'U' || u, lpad(g::text, 5, '0'), lk, left(lk, 3), right(lk, 3), u * 100 + g "
        "FROM generate_series(1, " +
        std::to_string(units()) +
        ") u, generate_series(1, 40) g, "
        "unnest(ARRAY['070071','070072','070073','070074','100101','100102','100103','100104',"
        "'340341','340342','340343','340344']) lk WHERE g % 10 <> 0");
    // Run after the last insert, so that the planner's statistics describe the full tables when
    // the functions are timed.
    admin.exec("ANALYZE");
}

// (a) and (b) through the real functions and the application server.
void benchServer(const QTemporaryDir& dir) {
    BenchDatabase bench("zared4-reportbench-");
    {
        PgConnection admin(bench.superuserConninfo());
        fillServerData(admin);
    }
    // Made after the block above has closed the superuser's connection and the data is complete.
    // The list names the statements of both cases, (a) and (b), so a statement added to a call
    // below belongs in it as well.
    ServedBench served(bench, "DV1",
                       {Statements::qB01TCFunction, Statements::qB01TCLines, Statements::qB01QTFunction,
                        Statements::qQtLineAmounts, Statements::qQtColumns, Statements::qQtLines});
    TWzMultiQueryClient& client = served.client;

    // The layout is loaded once, outside the timing; rendering takes it as it is and the runs can
    // share it.
    const ReportLayout b01tc =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01tc.xml"));
    int lines = 0;
    std::vector<double> fetches;
    // New tables are made in every run, so each fetch starts from empty ones as it does in the
    // program. The time taken after the call covers function and fetch; the whole block adds
    // layout and PDF. The two medians are taken separately and may come from different runs.
    const double b01tcMs = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        auto tables = statements({Statements::qB01TCFunction, Statements::qB01TCLines});
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        lines = tables[1]->RecordCount();
        ReportData data;
        data.dataSets["P1"] = tables[1].get();
        ReportRenderer::WritePdf(ReportRenderer::Render(b01tc, data), dir.filePath("server-b01tc.pdf"));
    });
    expect(lines > 0, "pb01tc gave no lines");
    report(qPrintable(QStringLiteral("(a) server: pb01tc %1 lines + fetch + layout + PDF").arg(lines)),
           b01tcMs, 2000);
    std::printf("    of which function + fetch (median): %.1f ms\n", median(fetches));

    const ReportLayout first =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01qt.xml"));
    const ReportLayout further =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01qt2.xml"));
    int columns = 0;
    // Empties the vector of case (a)'s times, which would otherwise be mixed into the median
    // printed for (b).
    fetches.clear();
    const double b01qtMs = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        // The order sent differs from the order buildCrossTab takes: the lines are tables[3], the
        // amounts tables[1] and the columns tables[2]. Changing the list of statements means
        // changing these indexes with it.
        auto tables = statements({Statements::qB01QTFunction, Statements::qQtLineAmounts,
                                  Statements::qQtColumns, Statements::qQtLines});
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        const CrossTab tab = buildCrossTab(*tables[3], *tables[1], *tables[2]);
        columns = static_cast<int>(tab.columns.size());
        writeCrossTabPdf(tab, first, further, dir.filePath("server-b01qt.pdf"));
    });
    expect(columns > 0, "pb01qt gave no columns");
    report(qPrintable(QStringLiteral("(b) server: pb01qt %1 units, %2 columns + cross-tab + PDF")
                          .arg(counted(units()))
                          .arg(columns)),
           b01qtMs, 2000);
    std::printf("    of which function + fetch (median): %.1f ms\n", median(fetches));
}

// (d) The consolidated B01/BCTC over 2,000 units of the real template, each with its B01 (every tenth also
// its B01/BCTC-TH, which then counts instead) and a worksheet replacing some lines: function + fetch + layout
// + PDF.
void benchConsolidatedB01(const QTemporaryDir& dir) {
    // A cluster of its own because this case needs the real template lines of B01TC, which
    // fillServerData deletes and replaces in the other one.
    BenchDatabase bench("zared4-reportbench-th-");
    {
        PgConnection admin(bench.superuserConninfo());
        addUnits(admin);
        for (const char* maBc : {"B01TC", "B01TCTH"})
            admin.exec(
                "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, chitiet, "
                "so_cuoi, so_dau) "
                "SELECT 'DV1', 2025, 0, 'U' || u, $1::varchar, m.ma_ct, m.ma_hieu, m.chitiet, u * 1000 + "
                "length(m.ma_ct), "
                "-(u * 10 + length(m.ma_ct)) FROM kveth.dmmaubctc m, generate_series(1, $2::integer) u "
                "WHERE m.ma_bc = 'B01TC' AND ($1::varchar = 'B01TC' OR u % 10 = 0)",
                {std::string(maBc), std::to_string(units())});
        // The rows carry fixed amounts, 5,000,000 and 1,000, for up to five detail lines that have
        // a code. There is no ORDER BY, so which lines these are is left to the database; the case
        // needs some adjusted lines, not particular ones.
        admin.exec(
            "INSERT INTO kveth.s02bth(ma_dv2, nam, qui, ma_ct, ma_hieu, chitiet, so_cong, so_tru) "
            "SELECT 'DV1', 2025, 0, m.ma_ct, m.ma_hieu, m.chitiet, 5000000, 1000 FROM kveth.dmmaubctc m "
            "WHERE m.ma_bc = 'B01TC' AND m.chitiet = 'C' AND m.ma_hieu IS NOT NULL LIMIT 5");
        admin.exec("ANALYZE");
    }
    ServedBench served(bench, "DV1", {Statements::qB01TCTHFunction, Statements::qB01TCLines});
    TWzMultiQueryClient& client = served.client;

    const ReportLayout b01tc =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01tc.xml"));
    int lines = 0;
    std::vector<double> fetches;
    // The same lines statement follows another function than in case (a), so the layout and the
    // index of the result stay as they are there.
    const double ms = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        auto tables = statements({Statements::qB01TCTHFunction, Statements::qB01TCLines});
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        lines = tables[1]->RecordCount();
        ReportData data;
        data.dataSets["P1"] = tables[1].get();
        ReportRenderer::WritePdf(ReportRenderer::Render(b01tc, data), dir.filePath("server-b01tcth.pdf"));
    });
    expect(lines > 0, "the consolidated B01 gave no lines");
    report(qPrintable(QStringLiteral("(d) server: consolidated B01 of %1 units, %2 lines + PDF")
                          .arg(counted(units()))
                          .arg(lines)),
           ms, 1000);
    std::printf("    of which function + fetch (median): %.1f ms\n", median(fetches));
}

// The header table of a listing.
void fillListingHeader(TWzKbmMemTable& dbf2) {
    // Used by case (j) inside its timing and by case (l) once before it. Quarter 0 stands for the
    // whole year here, as it does in `statements`.
    ListingReports::ListingHeader header;
    header.period = TrialBalanceReports::B1TKPeriod(0, 2025);
    header.title1 = QStringLiteral("Báo cáo quyết toán");
    ListingReports::FillDbf2(dbf2, header);
}

// (g) Part I of B01.1 over 2,000 units x 40 lines x 30 classifications: function + fetch + cross-tab + PDF;
// (h) part II of 10,000 rows (20 classifications x 50 items x 9 sub-items of five units): function + fetch +
// layout + PDF; (i) B07 part I over 2,000 units x 60 rows: function + fetch. On a throwaway cluster of its
// own.
void benchSettlement(const QTemporaryDir& dir) {
    BenchDatabase bench("zared4-reportbench-qt-");
    // The sizes are kept as text because they are joined into the SQL below. `loai` is the last
    // value of a series that starts at 0, so "9" gives ten and "1" gives two; the other two are
    // series from 1 and give exactly their number.
    const std::string unitCount = std::to_string(units());
    // Loại of three khoản each for part I; classifications and items for part II.
    const std::string loai = std::to_string(BenchMode::pick(9, 1)),
                      partTwoClasses = std::to_string(BenchMode::pick(20, 2)),
                      partTwoItems = std::to_string(BenchMode::pick(50, 5));
    {
        PgConnection admin(bench.superuserConninfo());
        addUnits(admin);
        // Makes room for the 40 lines inserted next, which have the shape used in fillServerData:
        // every tenth sums the nine before it.
        admin.exec("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B011QT'");
        admin.exec("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) "
                   "SELECT 'B011QT', lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu số ' || g, g::text, "
                   "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, CASE WHEN g % 10 = 0 THEN "
                   "(SELECT string_agg('+' || h, ';') || ';' FROM generate_series(g - 9, g - 1) h) END "
                   "FROM generate_series(1, 40) g");
        // Classifications: 10 loại (2 small) of 3 khoản each.
        admin.exec(
            "INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, tien, tien_dv) "
            "SELECT 'DV1', 2025, 0, 'U' || u, 'B011QT', lpad(g::text, 5, '0'), "
            "(100 + l * 10)::text || (100 + l * 10 + k)::text, u * 100 + g, u * 100 + g + 1 "
            "FROM generate_series(1, " +
            unitCount + ") u, generate_series(1, 40) g, generate_series(0, " + loai +
            ") l, generate_series(1, 3) k WHERE g % 10 <> 0");
        // The row with s = 0 is the item itself, with neither sub-item nor amount; s from 1 to 9
        // are its sub-items. Item 2 is 6100 and its third sub-item 6103. Steps of 50 keep the
        // codes of neighbouring items apart. Five units x 20 x 50 x 10 make 50,000 stored rows,
        // which fall to 10,000 once the units are summed.
        admin.exec("INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, "
                   "tieu_muc, ma_muc, ten_ct, tong_ps) "
                   "SELECT 'DV1', 2025, 0, 'U' || u, 'B011QT', (100 + c)::text || (200 + c)::text, "
                   "(100 + c)::text, (200 + c)::text, (6000 + 50 * i)::text, "
                   "CASE WHEN s = 0 THEN NULL ELSE (6000 + 50 * i + s)::text END, "
                   "(6000 + 50 * i + s)::text, 'Nội dung chi ' || i || '.' || s, "
                   "CASE WHEN s = 0 THEN NULL ELSE u * 1000 + s END "
                   "FROM generate_series(1, 5) u, generate_series(1, " +
                   partTwoClasses + ") c, generate_series(1, " + partTwoItems +
                   ") i, generate_series(0, 9) s");
        // Five classifications x four items x three sub-items give the 60 rows a unit, 120,000 at
        // 2,000 units. Item 1 is 1050 and its sub-items are 1051 to 1053.
        admin.exec(
            "INSERT INTO kveth.b071qt(ma_dv2, nam, qui, ma_dv, loai_khoan, loai, khoan, muc, tieu_muc, "
            "ten_ct, cot06, cot07, cot08, cot11, cot13, cot15, cot17) "
            "SELECT 'DV1', 2025, 0, 'U' || u, (100 + c)::text || (200 + c)::text, (100 + c)::text, "
            "(200 + c)::text, (1000 + 50 * i)::text, (1000 + 50 * i + s)::text, 'Khoản thu ' || s, "
            "u + s, u, s, 1, u, u, 1 "
            "FROM generate_series(1, " +
            unitCount +
            ") u, generate_series(1, 5) c, generate_series(1, 4) i, "
            "generate_series(1, 3) s");
        // The statements the checks of group KT99 read: 100 lines of B01/BCTC per unit, 20 line rules
        // and one rule against the table's total.
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_dau, so_cuoi) "
                   "SELECT 'DV1', 2025, 0, 'U' || u, 'B01TC', lpad(g::text, 3, '0'), lpad(g::text, 3, '0'), "
                   "u + g, u * g FROM generate_series(1, " +
                   unitCount + ") u, generate_series(1, 100) g");
        admin.exec("INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, ma_bc_trai, ma_ct_trai, toan_tu, "
                   "ma_bc_phai, ma_ct_phai) SELECT 'KT99', 'D', 'R' || g, 'Quy tắc ' || g, 'B01TC', "
                   "lpad(g::text, 3, '0'), '<=', 'B01TC', lpad((g + 50)::text, 3, '0') "
                   "FROM generate_series(1, 20) g");
        admin.exec("INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, ma_bc_trai, ma_ct_trai, toan_tu, "
                   "ma_bc_phai) VALUES ('KT99', 'T', 'TONG', 'Dòng 100 với tổng', 'B01TC', '100', '<=', "
                   "'B01TC')");
        admin.exec("VACUUM ANALYZE");
    }
    ServedBench served(bench, "DV1",
                       {Statements::qB0QTP1Function, Statements::qQtLineAmounts, Statements::qQtColumns,
                        Statements::qQtLines, Statements::qB0QTP2Function, Statements::qQtP2Lines,
                        Statements::qQtP2Total, Statements::qB071QTFunction, Statements::qB071QTLines,
                        Statements::qListingP1Function, Statements::qListingP1Rows,
                        Statements::qCheck99Function});
    TWzMultiQueryClient& client = served.client;
    // Takes the tables by value and hands them back, which moves the vector; its unique pointers
    // cannot be copied, so callers pass the result of `statements` directly. The report code goes
    // to those statements that have a pma_bc parameter, and the others are passed through.
    auto withCode = [](std::vector<std::unique_ptr<TWzKbmMemTable>> tables) {
        for (auto& t : tables)
            if (Param* code = t->Params().find("pma_bc"))
                code->setValue("B011QT");
        return tables;
    };

    const ReportLayout first =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b0qtp1.xml"));
    const ReportLayout further =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b0qtp12.xml"));
    int columns = 0;
    std::vector<double> fetches;
    const double partOneMs = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        auto tables = withCode(statements({Statements::qB0QTP1Function, Statements::qQtLineAmounts,
                                           Statements::qQtColumns, Statements::qQtLines}));
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        const CrossTab tab = buildCrossTab(*tables[3], *tables[1], *tables[2]);
        columns = static_cast<int>(tab.columns.size());
        writeCrossTabPdf(tab, first, further, dir.filePath("server-b0qtp1.pdf"));
    });
    expect(columns > 0, "pb0qtp1 gave no columns");
    report(qPrintable(QStringLiteral("(g) server: pb0qtp1 %1 units, %2 columns + cross-tab + PDF")
                          .arg(counted(units()))
                          .arg(columns)),
           partOneMs, 2000);
    std::printf("    of which function + fetch (median): %.1f ms\n", median(fetches));

    const ReportLayout partTwoLayout =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b0qtp2.xml"));
    int rows = 0;
    fetches.clear();
    const double partTwoMs = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        auto tables = withCode(
            statements({Statements::qB0QTP2Function, Statements::qQtP2Lines, Statements::qQtP2Total}));
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        rows = tables[1]->RecordCount();
        ReportData data;
        data.dataSets["P2"] = tables[1].get();
        ReportRenderer::WritePdf(ReportRenderer::Render(partTwoLayout, data),
                                 dir.filePath("server-b0qtp2.pdf"));
    });
    expect(rows > 0, "pb0qtp2 gave no rows");
    report(qPrintable(QStringLiteral("(h) server: pb0qtp2 %1 rows + fetch + layout + PDF").arg(rows)),
           partTwoMs, 2000);
    std::printf("    of which function + fetch (median): %.1f ms\n", median(fetches));

    int b07 = 0;
    // Nothing is rendered in this case, so the measured time is itself function and fetch, and no
    // separate fetch time is kept.
    const double b07Ms = medianMs(runs(), [&] {
        auto tables = statements({Statements::qB071QTFunction, Statements::qB071QTLines});
        client.GetMultiQueryData(raw(tables));
        b07 = tables[1]->RecordCount();
    });
    expect(b07 > 0, "pb071qt gave no rows");
    report(
        qPrintable(
            QStringLiteral("(i) server: pb071qt %1 units (%2 rows) + fetch").arg(counted(units())).arg(b07)),
        b07Ms, 1000);

    // (j) The part-I listing of every unit: function + fetch, header, workbook fill with the row fit from
    // row 5.
    const QString listingTemplate = TemplateLocator::Find(TemplateLocator::kXls, "b0qtp1kt.xlsx");
    int listed = 0;
    fetches.clear();
    std::vector<double> fills;
    // Three things are timed: the whole, the fetch and the fill. What the whole has beyond the
    // other two is making the tables and the header. The header is built anew in each run because
    // its cost belongs to producing the listing.
    const double listingMs = medianMs(runs(), [&] {
        const auto fetch = BenchClock::now();
        auto tables = withCode(statements({Statements::qListingP1Function, Statements::qListingP1Rows}));
        client.GetMultiQueryData(raw(tables));
        fetches.push_back(msSince(fetch));
        listed = tables[1]->RecordCount();
        TWzKbmMemTable dbf2;
        fillListingHeader(dbf2);
        const auto step = BenchClock::now();
        XlsxTemplate::Fill(listingTemplate, dir.filePath("listing.xlsx"),
                           {{"dbf2", &dbf2}, {"tmp", tables[1].get()}}, 5);
        fills.push_back(msSince(step));
    });
    expect(listed > 0, "pb0qtp1kt gave no rows");
    report(qPrintable(QStringLiteral("(j) server: pb0qtp1kt %1 rows + XLSX + row fit").arg(listed)),
           listingMs, 2000);
    std::printf("    of which function + fetch, fill with row fit (medians): %.1f, %.1f ms\n",
                median(fetches), median(fills));

    // (k) The checks of group KT99 over every unit's statements.
    int failedRules = 0;
    // The statement's own result is counted, as no second statement follows. No rows is a proper
    // outcome here, meaning that no rule failed, so unlike the other cases there is no check that
    // something came back.
    const double checkMs = medianMs(runs(), [&] {
        auto tables = statements({Statements::qCheck99Function});
        client.GetMultiQueryData(raw(tables));
        failedRules = tables[0]->RecordCount();
    });
    report(qPrintable(QStringLiteral("(k) server: pcheck99 %1 units, 21 rules (%2 failed)")
                          .arg(counted(units()))
                          .arg(failedRules)),
           checkMs, 2000);
}

// The B01.1 approval notice of 40 lines x 60 classification columns (20 loại of 3) and 500 part-II rows (50
// small): the cross-tab, the header, the workbook fill of the shipped template and the row fit from row 18.
void benchNotice(const QTemporaryDir& dir) {
    const int partTwoRows = BenchMode::pick(500, 50);
    TWzKbmMemTable lines, amounts, columnList, partTwo;
    {
        // Short-lived vectors for lines, amounts, columns and part II. The order of the steps
        // matters: the amounts copy the classification codes out of `c`, so `c` may be moved into
        // its table only after they are built.
        std::vector<TWzKbmMemTable::RowValues> l, a, c, p;
        // Every third column is the total of its loai, with khoan 000 and a 3 in SOKHOANPS,
        // followed by its two khoản with 0. For k = 7, k / 3 is 2 and k % 3 is 1, which gives loai
        // 102, khoan 101 and the code 102101.
        for (int k = 0; k < 60; ++k) {
            const std::string loai = std::to_string(100 + k / 3),
                              khoan = k % 3 == 0 ? "000" : std::to_string(100 + k % 3);
            c.push_back({"Loại " + loai, k % 3 == 0 ? "Tổng số" : "Khoản " + khoan, khoan,
                         k % 3 == 0 ? Value(3) : Value(0), loai + khoan});
        }
        // The codes are padded to two digits, "09" before "10", so they keep their order when
        // compared as text. Each line has an amount in all 60 columns, 2,400 in all, and finds its
        // column by the value at index 4 of `c`, the same text LOAI_KHOAN holds.
        for (int i = 0; i < 40; ++i) {
            const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
            l.push_back({code, std::to_string(i + 1), "Chỉ tiêu số " + code + " của phần tình hình kinh phí",
                         code, "1", "C", Decimal::fromInt64(1000000 + i), Decimal::fromInt64(1000001 + i)});
            for (int k = 0; k < 60; ++k)
                a.push_back({code, Decimal::fromInt64(1000 + i * k), c[static_cast<std::size_t>(k)][4]});
        }
        // The integer divisions make the groups: the loai changes every 50 rows, the khoản every
        // 100 and the mục every 5. In r / 5 * 50 the division comes first, so row 137 gives 27 x
        // 50 = 1,350 and the mục 7350. The factor is a long long because the product leaves 32
        // bits from row 173 on.
        for (int r = 0; r < partTwoRows; ++r)
            p.push_back({std::to_string(100 + r / 50), std::to_string(101 + r / 100),
                         std::to_string(6000 + r / 5 * 50), std::to_string(6001 + r),
                         "Tiểu mục chi số " + std::to_string(r), Decimal::fromInt64(12345678LL * (r + 1))});
        lines.LoadRows({field("MA_CT", ValueType::Text), field("STT", ValueType::Text),
                        field("TEN_HIEU", ValueType::Text), field("MA_HIEU", ValueType::Text),
                        field("KIEUIN", ValueType::Text), field("CHITIET", ValueType::Text),
                        field("TIEN", ValueType::Decimal), field("TIEN_DV", ValueType::Decimal)},
                       std::move(l));
        amounts.LoadRows({field("MA_CT", ValueType::Text), field("TIEN", ValueType::Decimal),
                          field("LOAI_KHOAN", ValueType::Text)},
                         std::move(a));
        columnList.LoadRows({field("TEN_LOAI", ValueType::Text), field("TEN", ValueType::Text),
                             field("KHOAN", ValueType::Text), field("SOKHOANPS", ValueType::Int),
                             field("LOAI_KHOAN", ValueType::Text)},
                            std::move(c));
        partTwo.LoadRows({field("LOAI", ValueType::Text), field("KHOAN", ValueType::Text),
                          field("MUC", ValueType::Text), field("TIEU_MUC", ValueType::Text),
                          field("TEN_CT", ValueType::Text), field("TIEN1_PS", ValueType::Decimal)},
                         std::move(p));
    }
    const QString templateFile = TemplateLocator::Find(TemplateLocator::kXls, "TBDQT.XLSX");
    // The notice is taken from the catalogue of report kinds, so the bench fits rows from the same
    // row as the program does. Kind 150016 has to exist and carry a notice, since both are
    // dereferenced without a test.
    const Notice& b011 = *FindReportKind(150016).kind->notice;
    int run = 0;
    // The cross-tab is built inside the timing, as it is part of producing a notice. The column
    // list is filled from it, so it has to come first. The counter gives each run a file of its
    // own, notice0.xlsx, notice1.xlsx and so on, where the other cases write over one file.
    const double ms = medianMs(runs(), [&] {
        CrossTab tab = buildCrossTab(lines, amounts, columnList);
        TWzKbmMemTable header, columns;
        ApprovalNotices::FillColumnList(columns, tab);
        ApprovalNotices::NoticeHeader h;
        h.notice = b011;
        h.ten2 = "Sở Giáo dục và Đào tạo";
        h.unitCode = "DV1";
        h.unitName = "Trường Trung học phổ thông chuyên";
        h.year = 2025;
        h.fetched = true;
        h.total = Decimal::fromInt64(1234567000);
        ApprovalNotices::FillNoticeHeader(header, h);
        const QString out = dir.filePath(QStringLiteral("notice%1.xlsx").arg(run++));
        XlsxTemplate::Fill(
            templateFile, out,
            {{"Dbf2", &header}, {"tmp", tab.table.get()}, {"col", &columns}, {"tmp5", &partTwo}},
            b011.fitFromRow);
    });
    report(
        qPrintable(QStringLiteral(
                       "B01.1 notice, 40 lines x 60 columns, %1 part-II rows: cross-tab + fill with row fit")
                       .arg(partTwoRows)),
        ms, 1000);
}

// Memory of the process (KiB): "VmRSS" now, "VmHWM" its peak since the last reset.
long memoryKiB(const char* what) {
    // A line looks like "VmRSS:", a tab, spaces, the number and "kB". The match must be at the
    // start of the line; one character after the name is skipped, and std::stol passes over blanks
    // and stops before the unit. With or without the colon in `what` the number is found. A name
    // that is not there, or a missing file, gives -1.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(what, 0) == 0)
            return std::stol(line.substr(std::strlen(what) + 1));
    return -1;
}
void resetPeakMemory() {
    // On Linux, writing 5 to this file sets the process's peak back to its present resident size.
    // The temporary stream is closed at the end of the statement, so the value has been written
    // before the caller reads the memory.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// (l) The part-I listing of 80,000 and 400,000 rows (2,000 and 10,000 units x 40 lines) to XLSX through the
// shipped template with the row fit from row 5, beside libxlsxwriter writing the same cells (texts, numbers,
// the template's cell formats; constant-memory mode, inline strings as ours) in the same run.
void benchListing(const QTemporaryDir& dir) {
    TWzKbmMemTable dbf2;
    fillListingHeader(dbf2);
    const QString listingTemplate = TemplateLocator::Find(TemplateLocator::kXls, "b0qtp1kt.xlsx");
    for (const int unitCount : {BenchMode::pick(2000, 20), BenchMode::pick(10000, 100)}) {
        TWzKbmMemTable rows;
        {
            std::vector<TWzKbmMemTable::RowValues> values;
            values.reserve(static_cast<std::size_t>(unitCount) * 40);
            for (int u = 1; u <= unitCount; ++u)
                for (int g = 1; g <= 40; ++g)
                    values.push_back({"U" + std::to_string(u),
                                      "Đơn vị dự toán cấp dưới số " + std::to_string(u), std::to_string(g),
                                      "Chỉ tiêu số " + std::to_string(g) + " của phần tình hình kinh phí",
                                      Decimal::fromInt64(u * 100LL + g)});
            rows.LoadRows({field("MA_DV", ValueType::Text), field("TEN_DV", ValueType::Text),
                           field("MA_HIEU", ValueType::Text), field("TEN_HIEU", ValueType::Text),
                           field("SO", ValueType::Decimal)},
                          std::move(values));
        }
        const int count = rows.RecordCount();
        // `before` is overwritten by each run and so shows the state ahead of the last one, while
        // `peak` keeps the highest of all runs. Both are read around our fill alone, before
        // libxlsxwriter is called for this size, so its memory is not in them.
        long before = 0, peak = 0;
        const double oursMs = medianMs(runs(), [&] {
            resetPeakMemory();
            before = memoryKiB("VmRSS:");
            XlsxTemplate::Fill(listingTemplate, dir.filePath("listing-l.xlsx"),
                               {{"dbf2", &dbf2}, {"tmp", &rows}}, 5);
            peak = std::max(peak, memoryKiB("VmHWM:"));
        });
        // Writes the workbook from nothing in either mode of the library. Creating it, its formats
        // and closing it are all within the timing, since the real output to disk happens at
        // closing.
        const auto anchor = [&](bool constantMemory) {
            return medianMs(runs(), [&] {
                lxw_workbook_options options{};
                options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
                lxw_workbook* wb =
                    workbook_new_opt(dir.filePath("listing-lxw.xlsx").toUtf8().constData(), &options);
                lxw_worksheet* ws = workbook_add_worksheet(wb, "B0QTP1KT");
                lxw_format* text = workbook_add_format(wb);
                format_set_text_wrap(text);
                format_set_border(text, LXW_BORDER_THIN);
                lxw_format* number = workbook_add_format(wb);
                format_set_num_format(number, "#,##0");
                format_set_border(number, LXW_BORDER_THIN);
                // Rows are written from top to bottom because constant-memory mode flushes a row
                // once a later one is begun and can no longer add to it.
                for (int r = 0; r < count; ++r) {
                    const auto row = rows.RowAt(r);
                    // The library counts rows from 0, so the first data row is row 8 of the sheet.
                    const auto at = static_cast<lxw_row_t>(r + 7);
                    for (int f = 0; f < 4; ++f)
                        worksheet_write_string(ws, at, static_cast<lxw_col_t>(f), row[f].toText().c_str(),
                                               text);
                    worksheet_write_number(ws, at, 4, row[4].asDecimal().toDouble(), number);
                }
                // Closing writes the file and frees the workbook with its sheets and formats; none
                // of these pointers may be used after it.
                workbook_close(wb);
            });
        };
        // The two modes run one after the other and write over the same file. The ratio below
        // takes the faster of them: 900 ms against 300 and 400 ms is 3.00x.
        const double streamed = anchor(true), inMemory = anchor(false);
        // 80,000 rows have 2 s and 400,000 have 10 s, the same time per row. The 800 and 4,000
        // rows of --small fall under the first limit.
        report(qPrintable(QStringLiteral("(l) listing of %1 rows: fill + row fit + zip").arg(counted(count))),
               oursMs, count <= 80000 ? 2000 : 10000);
        std::printf(
            "    libxlsxwriter, same cells (medians): constant memory %.1f ms, in memory %.1f ms; ours "
            "%.2fx the faster (target 3x)\n",
            streamed, inMemory, oursMs / std::min(streamed, inMemory));
        std::printf("    memory: %.1f MiB before the fill (the rows), %.1f MiB at its peak\n",
                    static_cast<double>(before) / 1024, static_cast<double>(peak) / 1024);
    }
}

// (a) to (c): the client side alone.
void benchClient(const QTemporaryDir& dir) {
    // (a) Statement lines through the B01/BCTC layout to PDF.
    TWzKbmMemTable lines;
    {
        std::vector<TWzKbmMemTable::RowValues> rows;
        for (int i = 0; i < manyLines(); ++i)
            rows.push_back({std::to_string(i + 1), "Chỉ tiêu số " + std::to_string(i + 1),
                            std::to_string(100 + i % 900), Value(), Decimal::fromInt64(1234567LL * (i + 1)),
                            Decimal::fromInt64(-7654321LL * (i % 13))});
        lines.LoadRows({field("STT", ValueType::Text), field("TEN_HIEU", ValueType::Text),
                        field("MA_HIEU", ValueType::Text), field("THUYET_MINH", ValueType::Text),
                        field("SO_CUOI", ValueType::Decimal), field("SO_DAU", ValueType::Decimal)},
                       std::move(rows));
    }
    const ReportLayout b01tc =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01tc.xml"));
    int pages = 0;
    // Rendering and writing are called apart here so that the page count can be read from the
    // document in between; both are timed.
    const double linesMs = medianMs(runs(), [&] {
        ReportData data;
        data.dataSets["P1"] = &lines;
        const RenderedDocument document = ReportRenderer::Render(b01tc, data);
        pages = static_cast<int>(document.pages.size());
        ReportRenderer::WritePdf(document, dir.filePath("b01tc.pdf"));
    });
    report(qPrintable(QStringLiteral("(a) client: %1 lines, layout + PDF (%2 pages)")
                          .arg(counted(manyLines()))
                          .arg(pages)),
           linesMs, 2000);

    // (b) 40 lines x 2,000 columns (500 groups of 4; 40 columns small): cross-tab, blocks of 4, one PDF.
    const int crossColumns = BenchMode::pick(2000, 40);
    TWzKbmMemTable chiTieu, amounts, columns;
    {
        // As in the notice, but with groups of four: k = 5 gives loai 101, khoan 101 and the code
        // 101101, and k = 4 opens that group with khoan 000 and a 4 in SOKHOANPS. The amounts
        // below read `c`, so it is moved into its table last.
        std::vector<TWzKbmMemTable::RowValues> l, a, c;
        for (int k = 0; k < crossColumns; ++k) {
            const std::string loai = std::to_string(100 + k / 4),
                              khoan = k % 4 == 0 ? "000" : std::to_string(100 + k % 4);
            c.push_back(
                {"Loại " + loai, "Khoản " + khoan, khoan, k % 4 == 0 ? Value(4) : Value(0), loai + khoan});
        }
        for (int i = 0; i < 40; ++i) {
            const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
            l.push_back(
                {code, std::to_string(i + 1), "Chỉ tiêu " + code, code, "1", "C", Decimal::fromInt64(i)});
            // Every line has an amount in every column, 80,000 at full size, so the cross-tab has
            // no gaps to skip. The largest is 1000 + 39 x 1,999 = 78,961, well inside an int.
            for (int k = 0; k < crossColumns; ++k)
                a.push_back({code, c[static_cast<std::size_t>(k)][2], Decimal::fromInt64(1000 + i * k),
                             c[static_cast<std::size_t>(k)][4]});
        }
        chiTieu.LoadRows({field("MA_CT", ValueType::Text), field("STT", ValueType::Text),
                          field("TEN_HIEU", ValueType::Text), field("MA_HIEU", ValueType::Text),
                          field("KIEUIN", ValueType::Text), field("CHITIET", ValueType::Text),
                          field("TIEN", ValueType::Decimal)},
                         std::move(l));
        amounts.LoadRows({field("MA_CT", ValueType::Text), field("KHOAN", ValueType::Text),
                          field("TIEN", ValueType::Decimal), field("LOAI_KHOAN", ValueType::Text)},
                         std::move(a));
        columns.LoadRows({field("TEN_LOAI", ValueType::Text), field("TEN", ValueType::Text),
                          field("KHOAN", ValueType::Text), field("SOKHOANPS", ValueType::Int),
                          field("LOAI_KHOAN", ValueType::Text)},
                         std::move(c));
    }
    const ReportLayout first =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01qt.xml"));
    const ReportLayout further =
        ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, "b01qt2.xml"));
    int blocks = 0;
    // Building the cross-tab and writing the PDF are timed as one. The layouts were loaded before,
    // and each run works on copies of them.
    const double crossMs = medianMs(runs(), [&] {
        const CrossTab tab = buildCrossTab(chiTieu, amounts, columns);
        blocks = writeCrossTabPdf(tab, first, further, dir.filePath("b01qt.pdf"));
    });
    report(qPrintable(QStringLiteral("(b) client: %1-column cross-tab, %2 blocks of 4: build + PDF")
                          .arg(counted(crossColumns))
                          .arg(blocks)),
           crossMs, 5000);

    // (c) Cells of 10 fields a row.
    TWzKbmMemTable cells;
    {
        // F0 and F1 are text and F2 to F9 amounts; the rows below are built with the same split.
        // 10,000 rows x 10 fields make the 100,000 cells, which the export and the template fill
        // share.
        std::vector<FieldDef> fields;
        for (int f = 0; f < 10; ++f)
            fields.push_back(
                field(("F" + std::to_string(f)).c_str(), f < 2 ? ValueType::Text : ValueType::Decimal));
        std::vector<TWzKbmMemTable::RowValues> rows;
        for (int r = 0; r < manyLines(); ++r) {
            TWzKbmMemTable::RowValues row{"DV" + std::to_string(r), "Đơn vị số " + std::to_string(r)};
            for (int f = 2; f < 10; ++f)
                row.push_back(Decimal::fromInt64(static_cast<long long>(r) * f * 1001));
            rows.push_back(std::move(row));
        }
        cells.LoadRows(std::move(fields), std::move(rows));
    }
    // The export reads through the model and not from the table, so the time includes the model's
    // way of giving out each cell. The model refers to `cells` and is detached from it at the end
    // of this function.
    TWzMemTableModel model;
    model.SetDataSet(&cells);
    const double exportMs =
        medianMs(runs(), [&] { GridWorkbookExport::Export(model, dir.filePath("grid.xlsx")); });
    const QString cellCount = counted(manyLines() * 10LL);
    report(qPrintable(QStringLiteral("(c) XLSX export of %1 cells").arg(cellCount)), exportMs, 1000);

    const QString templateFile = dir.filePath("mau.xlsx");
    {
        // Makes a small template, since the fill needs one with these ten fields. Row 1 has a
        // single marker; row 3 has one marker a field, from <#P1.F0> in A3 to <#P1.F9> in J3. The
        // names before the dots must be those given to Fill below.
        lxw_workbook* wb = workbook_new(templateFile.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        worksheet_write_string(ws, 0, 0, "<#Dbf2.TIEU_DE>", nullptr);
        for (int f = 0; f < 10; ++f)
            worksheet_write_string(ws, 2, static_cast<lxw_col_t>(f),
                                   ("<#P1.F" + std::to_string(f) + ">").c_str(), nullptr);
        // Cell C4, directly under the row that repeats, sums column C, which holds F2, the first
        // amount. It gives the fill a formula that refers to the repeated row.
        worksheet_write_formula(ws, 3, 2, "=SUM(C3:C3)", nullptr);
        // The name built from the data set's name, __P1__, marks A3:J3 as the range that goes with
        // P1. Its columns must cover all ten markers.
        workbook_define_name(wb, "__P1__", "=Sheet1!$A$3:$J$3");
        // The template exists on disk only once the workbook is closed, so this has to come before
        // Fill opens it.
        workbook_close(wb);
    }
    TWzKbmMemTable header;
    header.LoadRows({field("TIEU_DE", ValueType::Text)}, {{"BẢNG KÊ"}});
    const double fillMs = medianMs(runs(), [&] {
        XlsxTemplate::Fill(templateFile, dir.filePath("filled.xlsx"), {{"Dbf2", &header}, {"P1", &cells}});
    });
    report(qPrintable(QStringLiteral("(c) XLSX template fill of %1 cells").arg(cellCount)), fillMs, 1000);
    model.SetDataSet(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // Made before anything asks BenchMode::pick or runs for a size, because those are static calls
    // whose answers depend on the command line.
    const BenchMode mode(argc, argv);
    // Lets the bench run without a display. It has to be set before QApplication is made, which
    // loads the platform plugin, and a platform chosen by the caller is left in force.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // All PDFs and workbooks of the bench go here and are deleted with the directory when main
    // returns, so no output is left to inspect.
    QTemporaryDir dir;
    // Cases that can run alone.
    struct Alone {
        // A case fits this table if it takes just the output directory. The work is a plain
        // function pointer, so a case that needs more has to be wrapped in a function of this
        // form.
        const char* option;
        const char* what;
        void (*work)(const QTemporaryDir&);
    };
    // The first option found decides and main returns from within the loop: with both given, the
    // listing alone runs. An option in this table also takes precedence over --client.
    for (const Alone& alone : {Alone{"--listing", "listing", benchListing},
                               Alone{"--trial-balance", "trial balance", benchTrialBalance}})
        if (QCoreApplication::arguments().contains(QLatin1String(alone.option))) {
            runCase(alone.what, [&] { alone.work(dir); });
            std::printf("load average: %s\n", loadAverage().c_str());
            return failed ? 1 : 0;
        }
    // The option governs these three cases. The trial balance further down is outside the
    // condition and starts its own clusters with or without it.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--client"))) {
        runCase("server", [&] { benchServer(dir); });
        runCase("consolidated B01", [&] { benchConsolidatedB01(dir); });
        runCase("settlement", [&] { benchSettlement(dir); });
    }

    // Each case goes through runCase by itself, so a failure in one still lets the later ones
    // print their figures. They run one after another, never side by side, so that no case takes
    // processor time from another's timing.
    runCase("client", [&] { benchClient(dir); });
    runCase("listing", [&] { benchListing(dir); });
    runCase("B04 notes", [&] { benchB04Notes(dir); });
    runCase("trial balance", [&] { benchTrialBalance(dir); });
    runCase("notice", [&] { benchNotice(dir); });
    // Printed last, after the clusters of the cases are gone, to show how busy the machine was
    // while the figures were taken.
    std::printf("load average: %s\n", loadAverage().c_str());
    return failed ? 1 : 0;
}
