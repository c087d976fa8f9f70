// Speed of the statement editors: the formula pass over 2,000 lines with 600 formulas; opening an editor on
// 5,000 statement lines and on a 5,000-account trial balance through the in-process server (fetch, model,
// pass, first offscreen paint); pinsertb01tc on a 500-line template. Prints the median of several runs of
// each; the notes engine over 2,000 lines and eleven columns; playb05tc over 5,000 accounts and 200 rules;
// opening the S02/BTH worksheet on 5,000 rows and the pass that follows each of its edits; the XLSX export of
// a 5,000-line grid. Run it pinned (taskset -c 0,1) on an otherwise quiet machine. --small: 200 lines for the
// passes, 300 for the editors and the export, one run of each.
#include "bctcprofiles.h"
#include "benchsupport.h"
#include "gridworkbookexport.h"
#include "linepass.h"
#include "profileregistry.h"
#include "qtapp.h"
#include "statements.h"
#include "tstatementeditor.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <iomanip>
#include <iostream>

namespace {

FieldDef field(const char* name, ValueType type) {
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// `count` lines, seven tenths detail lines and three tenths totals, each total adding five lines, some of
// them totals further down.
std::vector<TWzKbmMemTable::RowValues> passLines(int count) {
    // Each row holds six values in the order of the fields main() declares: the code twice, the
    // line kind, the formula and two amounts. The notes engine takes over the first four by
    // position, so they must stay in front.
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 0; i < count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%04d", i);
        // Lines ending in 0, 1 or 2 are totals, which makes exactly 600 of 2,000 as long as the
        // count is a multiple of ten.
        const bool total = i % 10 < 3;
        std::string formula;
        if (total)
            for (int k = 1; k <= 5; ++k) {
                int ref = (i + k * 7) % count;
                if (ref % 10 < 3 && ref <= i)
                    ref = (ref + 3) % count; // no cycles: totals only name later totals
                char r[16];
                std::snprintf(r, sizeof r, "%04d", ref);
                // The third reference is subtracted, so the pass works through both signs.
                formula += std::string(k == 3 ? "-" : "+") + r + ";";
            }
        rows.push_back({code, code, total ? "K" : "C", total ? Value(formula) : Value(),
                        Decimal::fromInt64(i * 1000), Decimal::fromInt64(i * 2000)});
    }
    return rows;
}

// "Kết xuất excel" of a `count`-line statement grid: the workbook written to a file.
double exportMs(int count, int runs) {
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 0; i < count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%05d", i);
        // The columns give the export text, positive and negative numbers and empty cells: each
        // seventh so_dau is null, starting with the first row. The LL suffix has the amounts
        // multiplied in 64 bits.
        rows.push_back({std::to_string(i + 1), "Chỉ tiêu số " + std::to_string(i), code,
                        Decimal::fromInt64(i * 1000LL),
                        i % 7 ? Value(Decimal::fromInt64(-i * 37LL)) : Value()});
    }
    TWzKbmMemTable table;
    table.LoadRows({field("stt", ValueType::Text), field("ten_hieu", ValueType::Text),
                    field("ma_hieu", ValueType::Text), field("so_cuoi", ValueType::Decimal),
                    field("so_dau", ValueType::Decimal)},
                   rows);
    // The model reads from the table above by pointer, so the table is declared first and outlives
    // it.
    TWzMemTableModel model;
    model.SetDataSet(&table);
    // Deletes the folder and the workbook in it when the function ends, also after an exception.
    QTemporaryDir dir;
    const QString file = dir.filePath("b03b.xlsx");
    // Removing the file first makes each run create a new one instead of writing over the last. On
    // the first run there is nothing to remove, and the result is not looked at.
    return medianMs(
        runs, [&] { QFile::remove(file); }, [&] { GridWorkbookExport::Export(model, file); });
}

} // namespace

// Measures first what needs no database, then seeds one and measures the SQL functions and the
// editors. The figures are printed together at the end, so an exception on the way leaves none of
// them.
int main(int argc, char** argv) {
    const BenchMode mode(argc, argv);
    ensureQtApp();
    // Must come before the lookups below, which dereference the profile they get back.
    AddStatementProfiles(ProfileRegistry::Program());
    // Lines of the formula passes, of the editors and the export, of the template; B05 rules.
    const int passCount = BenchMode::pick(2000, 200), lineCount = BenchMode::pick(5000, 300),
              templateLines = BenchMode::pick(500, 100), ruleCount = BenchMode::pick(200, 20);
    const int shortRuns = BenchMode::runs(7), runs = BenchMode::runs(11), longRuns = BenchMode::runs(21);
    // The count as text, as the $1 parameter of the SQL inserts takes it.
    const std::string lines = std::to_string(lineCount);
    int rc = 0;
    try {
        const double exported = exportMs(lineCount, shortRuns);
        // The formula pass alone.
        TWzKbmMemTable table;
        // Built once, outside the timing. Loading them again before each run puts back the
        // original amounts, so a pass does not start from totals that an earlier one has already
        // worked out.
        const auto rows = passLines(passCount);
        const std::vector<FieldDef> fields = {
            field("ma_ct", ValueType::Text),     field("ma_hieu", ValueType::Text),
            field("chitiet", ValueType::Text),   field("congthuc", ValueType::Text),
            field("so_dau", ValueType::Decimal), field("so_cuoi", ValueType::Decimal)};
        const FormulaSpec& formula = ProfileRegistry::Program().ByReportCode("B01TC")->formula;
        // Carries the message of a pass out of the timed function. It is tested after the median
        // has been taken, which keeps the test and the throw out of the measurement.
        std::string error;
        const double pass = medianMs(
            longRuns, [&] { table.LoadRows(fields, rows); },
            [&] {
                auto r = LinePass::run(table, formula);
                error = r.error;
            });
        if (!error.empty())
            throw std::runtime_error(error);

        // The notes engine: the same lines, the template's code and formula, eleven amounts each.
        std::vector<FieldDef> notesFields = {
            field("ma_ct", ValueType::Text), field("ma_hieu_mau", ValueType::Text),
            field("chitiet", ValueType::Text), field("congthuc_mau", ValueType::Text)};
        const FormulaSpec& notesFormula = ProfileRegistry::Program().ByReportCode("B04TC")->formula;
        // The amount columns come from the profile itself, so the table follows if the formula's
        // column list changes. Their order here must match the values appended to each row below.
        for (const auto& c : notesFormula.columns)
            notesFields.push_back(field(c.c_str(), ValueType::Decimal));
        std::vector<TWzKbmMemTable::RowValues> notesRows;
        for (const auto& r : rows) {
            // Copies the two codes, the line kind and the formula and leaves the two amounts
            // behind. One amount per formula column is then added, so that a row has as many
            // values as notesFields has entries.
            TWzKbmMemTable::RowValues n(r.begin(), r.begin() + 4);
            for (std::size_t c = 0; c < notesFormula.columns.size(); ++c)
                n.push_back(Decimal::parse("1234.5"));
            notesRows.push_back(std::move(n));
        }
        // The same table object is loaded with another set of fields, which replaces the one of
        // the formula pass.
        const double notes = medianMs(
            longRuns, [&] { table.LoadRows(notesFields, notesRows); },
            [&] {
                auto r = LinePass::run(table, notesFormula);
                error = r.error;
            });
        if (!error.empty())
            throw std::runtime_error(error);

        BenchDatabase bench("zared4-stmtbench-");
        PgConnection admin(bench.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
        addBenchUsers(admin, "DV1");
        // The creation runs take units from U1 upwards, one each, while U40 is kept for the
        // editors and the trial balance. The number of runs must therefore stay below 40.
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) "
                   "SELECT 'DV1', 2025, 'U' || g, 'Đơn vị ' || g FROM generate_series(1, 40) g");
        // A B01 template for the creation call, then the stored lines of one unit for the editor.
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
        // Detail lines only, without formulas: the creation call is measured by the number of
        // lines it makes.
        admin.exec("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet) "
                   "SELECT 'B01TC', lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu ' || g, 'C' FROM "
                   "generate_series(1, $1::integer) g",
                   {std::to_string(templateLines)});
        // The timed SQL functions run over the application's own connection, not the superuser's
        // that seeds the data.
        PgConnection app(bench.appConninfo());
        // Raised before each run, so the first creates the lines of U1 and each later one those of
        // a unit that has none yet.
        int unit = 0;
        const double create = medianMs(
            runs, [&] { ++unit; },
            [&] { app.exec("SELECT kveth.pinsertb01tc('DV1', 2025, 0, $1)", {"U" + std::to_string(unit)}); });
        // U1 belongs to the first run, so its line count shows that a single call makes the whole
        // template.
        expect(admin.scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'U1'") ==
                   std::to_string(templateLines),
               "pinsertb01tc did not make the template's lines");

        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, ten_hieu, "
                   "chitiet, congthuc, "
                   "so_dau, so_cuoi) SELECT 'DV1', 2025, 0, 'U40', 'B01TC', lpad(g::text, 5, '0'), g::text, "
                   "'Chỉ tiêu ' || g, CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, "
                   "CASE WHEN g % 10 = 0 THEN '+' || (g - 1) || ';+' || (g - 2) || ';' END, g, g * 2 "
                   "FROM generate_series(1, $1::integer) g",
                   {lines});
        // Creates the accounts 000001, 000002 and so on, with trong_bang alternating between 2 and
        // 1. They have to be there before pinsertcdtk is called, which makes the trial balance of
        // quarter 1.
        admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk, trong_bang) SELECT 'DV1', 2025, "
                   "lpad(g::text, 6, '0'), 'C', 1 + (g % 2) FROM generate_series(1, $1::integer) g",
                   {lines});
        admin.exec("SELECT kveth.pinsertcdtk('DV1', 2025, 1, 'U40')");
        // Has no WHERE and so touches all trial balance rows present at this moment. It must stay
        // ahead of the next insert, whose quarter 0 rows are meant to keep only the amounts given
        // there.
        admin.exec("UPDATE kveth.cdtk SET du_no1 = 1000, ps_no = 10");
        // B05 rules over account prefixes of the trial balance, whole year.
        admin.exec(
            "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_co1, lk_co) SELECT 'DV1', 2025, 0, "
            "'U40', lpad(g::text, 6, '0'), g, g * 2 FROM generate_series(1, $1::integer) g",
            {lines});
        admin.exec(
            "INSERT INTO kveth.dmquytac_lay SELECT 'B05TC', lpad((g % 5)::text, 4, '0'), "
            "(ARRAY['tk411','tk413','tk421','tk4311','tk4318','tk4681','tk4688'])[1 + g % 7], 'CDTK', "
            "'CDTK', lpad((g % 50)::text, 4, '0'), CASE WHEN g % 2 = 0 THEN 'du_co1' ELSE 'lk_co' END, "
            "CASE WHEN g % 3 = 0 THEN -1 ELSE 1 END FROM generate_series(1, $1::integer) g",
            {std::to_string(ruleCount)});
        // The worksheet: rows of one year, every tenth a total of the two rows above it.
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'S02BTH'");
        // The template holds the formulas, so row 10 adds rows 9 and 8. Only rows that are not
        // totals get editcong set.
        admin.exec(
            "INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet, congthuc, editcong) "
            "SELECT 'S02BTH', lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu ' || g, "
            "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, "
            "CASE WHEN g % 10 = 0 THEN '+' || (g - 1) || ';+' || (g - 2) || ';' END, "
            "CASE WHEN g % 10 <> 0 THEN 'C' END FROM generate_series(1, $1::integer) g",
            {lines});
        // Copies the template rows into the year's worksheet, leaving out congthuc. The amounts
        // follow from the code: row 7 gets 21 in so_cong and 7 in so_tru.
        admin.exec(
            "INSERT INTO kveth.s02bth(ma_dv2, nam, ma_ct, ma_hieu, ten_hieu, chitiet, editcong, so_cong, "
            "so_tru) SELECT 'DV1', 2025, ma_ct, ma_hieu, ten_hieu, chitiet, editcong, "
            "ma_hieu::int * 3, ma_hieu::int FROM kveth.dmmaubctc WHERE ma_bc = 'S02BTH'");
        // Refreshes the planner's statistics after the last bulk insert, before the rules and the
        // editors are timed.
        admin.exec("ANALYZE");
        // The explicit transaction puts the commit inside the measured time.
        const double fill = medianMs(runs, [&] {
            app.exec("BEGIN");
            app.exec("SELECT kveth.playb05tc('DV1', 2025, 'U40')");
            app.exec("COMMIT");
        });

        const StatementProfile& b01 = *ProfileRegistry::Program().ByReportCode("B01TC");
        const StatementProfile& trialBalance = *ProfileRegistry::Program().ByReportCode("CDTK");
        const StatementProfile& worksheet = *ProfileRegistry::Program().ByLauncher("TvS02BTH0Form");
        ServedBench served(bench, "DV1", {b01.openStmt, trialBalance.openStmt, worksheet.openStmt});
        AppServerConnection& connection = served.connection;

        // One whole opening for any of the three profiles: bind, fetch, check the row count, build
        // the editor, run its pass if it has one, paint. Query and editor are local, so closing
        // them is timed as well.
        auto openEditor = [&](const StatementProfile& profile, int quarter, int expectRows) {
            TWzClientQuery query(&connection);
            query.SetStatement(profile.openStmt);
            for (auto& p : query.Params()) {
                // Separate tests for each name, so a statement may have any subset of these
                // parameters; the worksheet, for one, needs no more than the year.
                if (sameFieldName(p.name, "pnam"))
                    p.setValue(2025);
                if (sameFieldName(p.name, "pqui"))
                    p.setValue(quarter);
                if (sameFieldName(p.name, "pma_dv"))
                    p.setValue("U40");
                if (sameFieldName(p.name, "pma_bc"))
                    p.setValue(profile.maBc);
            }
            query.SetTableName(profile.table);
            query.SetKeyFields(profile.keyFields);
            query.Fetch();
            expect(query.RecordCount() == expectRows, "wrong row count in " + profile.maBc);
            TStatementEditor editor(profile, query);
            // Set before the pass and before showing, so that both work with the quarter the rows
            // were fetched for.
            editor.pQui = quarter;
            // Only profiles that ask for a pass on opening get one. It runs before show(), so the
            // first paint already has the calculated amounts.
            if (profile.formula.enabled && profile.formula.onOpen)
                editor.TinhCongthuc(false);
            editor.resize(1280, 900);
            editor.show();
            // Forces the paint at once, since no event loop is running that would deliver it
            // later.
            editor.grab();
            editor.hide();
        };
        const double open = medianMs(shortRuns, [&] { openEditor(b01, 0, lineCount); });
        // Quarter 1 is the one pinsertcdtk filled; the other two editors are opened with quarter
        // 0.
        const double trial = medianMs(shortRuns, [&] { openEditor(trialBalance, 1, lineCount); });
        const double s02 = medianMs(shortRuns, [&] { openEditor(worksheet, 0, lineCount); });
        // Fetched once and without an editor, so the figure is that of the pass alone. No table
        // name or key is set because nothing is saved.
        TWzClientQuery s02Rows(&connection);
        s02Rows.SetStatement(worksheet.openStmt);
        s02Rows.ParamByName("pnam").setValue(2025);
        s02Rows.Fetch();
        const double s02Pass = medianMs(
            longRuns,
            [&] {
                // Drops the edit and the calculated amounts of the previous run, so each run
                // starts from the rows as fetched. Without it the later passes would find the
                // totals already in place.
                s02Rows.CancelUpdates();
                s02Rows.SetRecNo(5);
                s02Rows.Edit();
                s02Rows.SetFieldValue("so_tru", Value(Decimal::fromInt64(77)));
                s02Rows.Post();
            },
            [&] {
                auto r = LinePass::run(s02Rows, worksheet.formula);
                error = r.error;
            });
        if (!error.empty())
            throw std::runtime_error(error);

        const std::string passLabel = thousands(passCount) + " lines", lineLabel = thousands(lineCount);
        // Pads the label on the right to 42 characters so that the times line up; a longer label
        // is printed whole and pushes its time along. The last argument is the number of runs and
        // must be the one the measurement used.
        const auto figure = [](const std::string& what, double ms, int of) {
            std::cout << std::left << std::setw(42) << what + ":" << ms << " ms (median of " << of << ")\n";
        };
        // The number of formulas is worked out, not counted: 2,000 * 3 / 10 = 600. It holds while
        // passLines() makes three lines in ten totals.
        figure("formula pass, " + passLabel + " / " + thousands(passCount * 3 / 10) + " formulas", pass,
               longRuns);
        figure("pinsertb01tc, " + thousands(templateLines) + "-line template", create, runs);
        figure("open B01 editor, " + lineLabel + " lines", open, shortRuns);
        figure("open trial balance, " + lineLabel + " accounts", trial, shortRuns);
        figure("notes engine, " + passLabel + " x 11 columns", notes, longRuns);
        figure("playb05tc, " + lineLabel + " accounts / " + thousands(ruleCount) + " rules", fill, runs);
        figure("open S02/BTH worksheet, " + lineLabel + " rows", s02, shortRuns);
        figure("S02/BTH pass after an edit, " + lineLabel + " rows", s02Pass, longRuns);
        figure("XLSX export, " + lineLabel + " lines", exported, shortRuns);
        // Lets the reader judge whether other work on the machine has disturbed the figures.
        std::cout << "load average: " << loadAverage() << "\n";
    } catch (const std::exception& e) {
        // Failed checks, pass errors and database errors all end here with exit code 1.
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
