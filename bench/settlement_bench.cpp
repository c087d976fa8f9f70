// Speed of the settlement editors: the part-I pivot of 300 lines and 100 classifications laid out from its
// stored rows, and the formula pass with the totals after one edit; the first save of 300 lines x 50 ticked
// classifications (15,000 new rows) in one resolve through the in-process server; opening a part-II editor on
// 5,000 rows (fetch, groups, first offscreen paint); "Thêm mục" for 20 classifications x 50 items in one
// request; B01/BCQT's pivot pass (one amount per classification) after one edit; the B06 formula pass over
// 1,000 lines; opening F01-01 on 5,000 rows in three group levels and its group sums after one edit. Prints
// the median of several runs of each as "<what>: <N> ms". Run it pinned (taskset -c 0,1) and on all cores, on
// an otherwise quiet machine. --small: a tenth of the lines and classifications, 300 rows for the editors,
// one run of each.
#include "benchsupport.h"
#include "groupedlinesmodel.h"
#include "linepass.h"
#include "pivotsaveplan.h"
#include "profileregistry.h"
#include "qtapp.h"
#include "settlementprofiles.h"
#include "statements.h"
#include "tstatementeditor.h"
#include "twzclientquery.h"

#include <QAbstractItemView>

#include <iostream>

namespace {

// Every parameter of the statement ends up with a defined value: null first, then the fixed year,
// quarter, unit or report code when the name matches, then the pairs of `more`. The seeded rows
// below carry the same year 2025 and unit U1, so a change here must be made in the inserts too.
void bind(TWzKbmMemTable& t, const char* maBc, std::vector<std::pair<const char*, Value>> more = {}) {
    for (auto& p : t.Params()) {
        // Clearing first matters for a query that is bound again on each run, as the F01-01 one
        // is: no value of the previous run survives. A parameter that no branch knows stays null.
        p.setValue(Value());
        if (sameFieldName(p.name, "pnam"))
            p.setValue(2025);
        else if (sameFieldName(p.name, "pqui"))
            p.setValue(1);
        else if (sameFieldName(p.name, "pma_dv"))
            p.setValue("U1");
        else if (sameFieldName(p.name, "pma_bc"))
            p.setValue(maBc);
        // Applied last, so a pair can also replace one of the fixed values. A pair whose name
        // matches no parameter has no effect and raises no error here.
        for (const auto& [name, value] : more)
            if (sameFieldName(p.name, name))
                p.setValue(value);
    }
}

void report(const std::string& what, double ms) {
    std::cout << what << ": " << static_cast<long long>(ms + 0.5) << " ms\n";
}

} // namespace

// Seeds the database, measures step by step, and prints the figures only after the last
// measurement. The steps build on each other: the pivot inputs, the stored rows and the edit
// counter are reused further down, so moving a block means checking what it leaves behind.
int main(int argc, char** argv) {
    // Built ahead of the pick() and runs() calls below, which are static and get no mode passed
    // in.
    const BenchMode mode(argc, argv);
    ensureQtApp();
    // Must come before the lookups, because each ByLauncher result is dereferenced at once.
    AddSettlementProfiles(ProfileRegistry::Program());
    const StatementProfile& part1 = *ProfileRegistry::Program().ByLauncher("TvB0QT0Form");
    const StatementProfile& part2 = *ProfileRegistry::Program().ByLauncher("TVB0QTP20Form");
    const StatementProfile& b01qt = *ProfileRegistry::Program().ByLauncher("TvB01QT0Form");
    const StatementProfile& b06 = *ProfileRegistry::Program().ByLauncher("TvB06BH0Form");
    const StatementProfile& f0101 = *ProfileRegistry::Program().ByLauncher("TvF0101QT0Form");
    // Template lines and classifications of the part-I pivot (half of them ticked and stored), expense items
    // with three sub-items each, classifications given items at once; rows of the part-II and F01-01 editors
    // and lines of B06.
    const int lineCount = BenchMode::pick(300, 30), classCount = BenchMode::pick(100, 10),
              ticked = classCount / 2, itemCount = BenchMode::pick(50, 5),
              itemClasses = BenchMode::pick(20, 4), rowCount = BenchMode::pick(5000, 300),
              b06Lines = BenchMode::pick(1000, 100);
    // The slower the measurement, the fewer its runs. The full counts are odd, so the median is
    // the time of one real run and not a mean of two.
    const int fewRuns = BenchMode::runs(5), shortRuns = BenchMode::runs(7), runs = BenchMode::runs(11),
              longRuns = BenchMode::runs(21);
    const std::string lineLabel = thousands(lineCount), classLabel = thousands(classCount),
                      rowLabel = thousands(rowCount);
    int rc = 0;
    try {
        // Declared first in the block and so destroyed last, after the connections and queries
        // that work on it, also when an exception leaves the block.
        BenchDatabase bench("zared4-settlebench-");
        PgConnection admin(bench.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
        addBenchUsers(admin, "DV1");
        admin.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'U1', 'Đơn vị 1')");
        // Classifications; template lines, every tenth the total of the nine above it.
        admin.exec(
            "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) "
            "SELECT 'DV1', 2025, lpad((40 + g / 10)::text, 3, '0') || lpad(g::text, 3, '0'), 'LK ' || g "
            "FROM generate_series(1, $1::integer) g",
            {std::to_string(classCount)});
        // Lines already present for this report code would add to the generated ones and fail the
        // line count check further down.
        admin.exec("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B011QT'");
        admin.exec("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet, congthuc) "
                   "SELECT 'B011QT', lpad(g::text, 4, '0'), g::text, 'Chỉ tiêu ' || g, "
                   "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, CASE WHEN g % 10 = 0 THEN "
                   "(SELECT string_agg('+' || k || ';', '') FROM generate_series(g - 9, g - 1) k) END "
                   "FROM generate_series(1, $1::integer) g",
                   {std::to_string(lineCount)});
        // Top-level expense items with three sub-items each.
        admin.exec(
            "INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chk) "
            "SELECT 'DV1', 2025, (6000 + 50 * g)::text, 'Mục ' || g, NULL, 0 FROM generate_series(1, "
            "$1::integer) g UNION ALL SELECT 'DV1', 2025, (6000 + 50 * g + s)::text, 'Tiểu mục ' || g || "
            "'.' || s, (6000 + 50 * g)::text, 0 FROM generate_series(1, $1::integer) g, "
            "generate_series(1, 3) s",
            {std::to_string(itemCount)});
        // Part-II rows of another report code for the opening.
        admin.exec(
            "INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, "
            "tieu_muc, ma_muc, tong_ps) SELECT 'DV1', 2025, 1, 'U1', 'B015QT', '040' || lpad((g % 20)::text, "
            "3, "
            "'0'), '040', lpad((g % 20)::text, 3, '0'), (6000 + 50 * (g / 100))::text, g::text, g::text, g "
            "FROM generate_series(1, $1::integer) g",
            {std::to_string(rowCount)});
        // F01-01 rows of both kinds, 10 khoản and an item every 100 rows.
        admin.exec(
            "INSERT INTO kveth.f0101qt(ma_dv2, nam, qui, ma_dv, loai_kp, loai, khoan, loai_khoan, muc, "
            "tieu_muc, tien1_ps, tong_ps) SELECT 'DV1', 2025, 0, 'U1', CASE WHEN g % 2 = 0 THEN '01' ELSE "
            "'02' END, '040', lpad((g % 10)::text, 3, '0'), '040' || lpad((g % 10)::text, 3, '0'), "
            "(6000 + 50 * (g / 100))::text, g::text, g, g FROM generate_series(1, $1::integer) g",
            {std::to_string(rowCount)});
        // Gives the planner statistics for the rows just inserted, so the timed queries are not
        // planned on guesses about table sizes. It belongs after the last bulk insert.
        admin.exec("ANALYZE");

        // The list holds each statement that is set on a query of this connection further down.
        // Keep the two in step when a measurement is added.
        ServedBench served(bench, "DV1",
                           {part1.pivot.linesStmt, part1.pivot.columnsStmt, part1.pivot.storedStmt,
                            Statements::QtNewIds, part2.openStmt, Statements::B0qtp2InsertItems,
                            f0101.openStmt});
        AppServerConnection& connection = served.connection;

        // The pivot's inputs, read once; the stored rows of the ticked classifications for the build.
        TWzKbmMemTable lines, columns, none, stored;
        lines.SetStatement(part1.pivot.linesStmt);
        columns.SetStatement(part1.pivot.columnsStmt);
        // No part-I rows have been inserted at this point, so `none` comes back with its fields
        // but without rows. It lends its field definitions to `stored` and later stands for the
        // empty stored set of the first save.
        none.SetStatement(part1.pivot.storedStmt);
        for (TWzKbmMemTable* t : {&lines, &columns, &none})
            bind(*t, "B011QT");
        connection.runTogether({&lines, &columns, &none});
        // Guards the labels: a figure must not be printed for 300 lines if the statements returned
        // another number.
        expect(lines.RecordCount() == lineCount && columns.RecordCount() == classCount,
               "wrong number of lines or classifications");
        std::vector<TWzKbmMemTable::RowValues> storedRows;
        for (int l = 0; l < lines.RecordCount(); ++l)
            for (int c = 0; c < ticked; ++c)
                storedRows.push_back({Value(std::int64_t(l * 100 + c)), Value("DV1"), Value(2025), Value(1),
                                      Value("U1"), Value("B011QT"), lines.RowAt(l).value("ma_ct"),
                                      columns.RowAt(c * 2).value("ma_hieu"), Value(), Value(),
                                      Value(Decimal::fromInt64(l + c)), Value(Decimal::fromInt64(l))});
        stored.LoadRows(none.FieldDefs(), storedRows);

        TWzKbmMemTable table;
        std::unique_ptr<Pivot> pivot;
        // The first function prepares a run and the second is the work to be measured. Each run
        // gets a new pivot, and the pivot and table of the last run stay for the pass below.
        const double build = medianMs(
            runs, [&] { pivot = std::make_unique<Pivot>(part1.pivot, Pivot::ColumnsOf(columns, "ma_hieu")); },
            [&] {
                pivot->Load(table, lines, stored);
                pivot->AddBands();
            });
        // A copy, because the amount columns depend on the classifications of this pivot; the
        // registered profile keeps its own.
        FormulaSpec formula = part1.formula;
        formula.columns = pivot->MeasureFields();
        // Shared by all the edit measurements below and never set back, so an edit does not write
        // the value that an earlier run left in the same cell.
        int edit = 0;
        const double pass = medianMs(
            longRuns,
            [&] {
                // Record numbers start at 1, and the remainder keeps the edit within the first
                // nine. The counter goes up here, before the value is written: the first run puts
                // 1 into record 1, the tenth puts 10 into record 1 again.
                table.SetRecNo(1 + (edit++ % 9));
                table.Edit();
                table.SetFieldValue(pivot->FieldName(3, 1), Value(Decimal::fromInt64(edit)));
                table.Post();
            },
            [&] {
                // The formula pass goes first, so that the totals are written over lines whose own
                // formulas are already worked out. A cycle among the formulas ends the benchmark.
                expect(LinePass::run(table, formula).ok(), "formula cycle");
                pivot->WriteTotals(table);
            });

        // The first save: every other classification ticked over all lines, nothing stored yet.
        Pivot fresh(part1.pivot, Pivot::ColumnsOf(columns, "ma_hieu"));
        // Loads the same table again with nothing stored, which replaces the rows of the pass
        // above. From here on the table goes with `fresh`, and the earlier pivot is no longer
        // used.
        fresh.Load(table, lines, none);
        // Ticks indices 0, 2, 4 and so on, which is 50 of 100 or 5 of 10. This equals `ticked`
        // only while classCount is even: with 11 classifications the loop would tick 6 and
        // `ticked` would be 5.
        for (int c = 0; c < classCount; c += 2)
            fresh.SetTicked(c, true);
        // Emptying the table before each run makes each one a first save; otherwise the second run
        // would find the rows of the first.
        const double save = medianMs(
            fewRuns, [&] { admin.exec("DELETE FROM kveth.b0qtp1"); },
            [&] {
                // Reads the stored rows anew inside the timed part, as a save does, and gets none
                // after the delete. The table name and key fields are needed for ApplyUpdates to
                // write the rows back.
                TWzClientQuery current(&connection);
                current.SetStatement(part1.pivot.storedStmt);
                bind(current, "B011QT");
                current.SetTableName(part1.pivot.storedTable);
                current.SetKeyFields("ma_dv2;nam;id");
                current.Fetch();
                // The plan compares the ticked pivot with the rows just read. It has to exist
                // before the ids are asked for, since its number of inserts says how many are
                // needed, and one fetch then brings them all.
                const PivotSavePlan plan = PivotSavePlan::Make(fresh, table, current);
                TWzClientQuery ids(&connection);
                ids.SetStatement(Statements::QtNewIds);
                ids.ParamByName("pn").setValue(static_cast<std::int64_t>(plan.Inserts().size()));
                ids.Fetch();
                std::vector<std::int64_t> newIds;
                for (int r = 0; r < ids.RecordCount(); ++r)
                    newIds.push_back(ids.RowAt(r)[0].asInt());
                // The header values repeat what bind() sets, so the saved rows belong to the same
                // unit, year, quarter and report that the stored statement was asked for.
                plan.ApplyTo(current, fresh, table, newIds, {"DV1", 2025, 1, "U1", "B011QT", ""});
                current.ApplyUpdates();
            });
        // Counts over the separate admin connection, which sees committed rows only. The delete
        // before each run means that just the last save is counted: 300 x 50 = 15,000.
        expect(admin.scalar("SELECT count(*) FROM kveth.b0qtp1") == std::to_string(lineCount * ticked),
               "the save did not write a row for every line and ticked classification");

        // With no separate preparation, the run covers the whole life of the editor, including its
        // closing. The editor is declared after the query it shows and is therefore destroyed
        // before it.
        const double open = medianMs(shortRuns, [&] {
            TWzClientQuery query(&connection);
            query.SetStatement(part2.openStmt);
            bind(query, "B015QT");
            query.SetTableName(part2.table);
            query.SetKeyFields(part2.keyFields);
            query.Fetch();
            expect(query.RecordCount() == rowCount, "wrong part-II row count");
            TStatementEditor editor(part2, query);
            editor.resize(1280, 900);
            editor.show();
            // grab() renders the widget into a pixmap at once, so the first paint falls inside the
            // timing without an event loop running.
            editor.grab();
            editor.hide();
        });

        std::string classifications, items;
        // Both lists are joined with ";" and have none at the ends, such as "6050;6100;6150". The
        // item codes repeat the formula of the seeded top-level items, so each one exists.
        for (int c = 0; c < itemClasses; ++c)
            classifications += (c ? ";" : "") + columns.RowAt(c).value("ma_hieu").toText();
        for (int g = 1; g <= itemCount; ++g)
            items += (g > 1 ? ";" : "") + std::to_string(6000 + 50 * g);
        // Removes only the rows this measurement makes; those of B015QT, seeded for the opening,
        // stay.
        const double addItems = medianMs(
            fewRuns, [&] { admin.exec("DELETE FROM kveth.b0qtp2 WHERE ma_bc = 'B011QT'"); },
            [&] {
                TWzKbmMemTable make, reread;
                make.SetStatement(Statements::B0qtp2InsertItems);
                bind(make, "B011QT", {{"plk", Value(classifications)}, {"pmuc", Value(items)}});
                make.SetTag(1);
                reread.SetStatement(part2.openStmt);
                bind(reread, "B011QT");
                // The insert stands before the reread in the list, so the reread finds the new
                // rows within the same request.
                connection.runTogether({&make, &reread});
                // Each item brings its three sub-items along, hence the factor 4: 20 x 50 x 4 =
                // 4,000 rows, or 4 x 5 x 4 = 80 with --small.
                expect(reread.RecordCount() == itemClasses * itemCount * 4, "wrong number of rows made");
            });

        // B01/BCQT: one amount per classification, half of them stored.
        Pivot b01Pivot(b01qt.pivot, Pivot::ColumnsOf(columns, "ma_hieu"));
        // A table of its own, since this pivot has other amount columns than part I; the lines and
        // stored rows are the ones used above.
        TWzKbmMemTable b01Table;
        b01Pivot.Load(b01Table, lines, stored);
        FormulaSpec b01Formula = b01qt.formula;
        b01Formula.columns = b01Pivot.MeasureFields();
        const double b01Pass = medianMs(
            longRuns,
            [&] {
                // The counter goes on from the part-I pass. From 21, for instance, this edits
                // record 4 and writes 22.
                b01Table.SetRecNo(1 + (edit++ % 9));
                b01Table.Edit();
                b01Table.SetFieldValue(b01Pivot.FieldName(3, 0), Value(Decimal::fromInt64(edit)));
                b01Table.Post();
            },
            [&] {
                expect(LinePass::run(b01Table, b01Formula).ok(), "formula cycle");
                b01Pivot.WriteTotals(b01Table);
            });

        // B06: every tenth line the total of the nine above it, three amounts each.
        std::vector<FieldDef> b06Fields;
        // The order of these names is the order of the values in each row built below.
        for (const char* f : {"ma_ct", "ma_hieu", "chitiet", "congthuc", "so_ps", "so_ps_dv", "so_lk"}) {
            FieldDef def;
            def.name = f;
            // The prefix decides the type: the three amounts become decimals, the codes, line kind
            // and formula text.
            def.type = std::string(f).starts_with("so_") ? ValueType::Decimal : ValueType::Text;
            b06Fields.push_back(def);
        }
        std::vector<TWzKbmMemTable::RowValues> b06Rows;
        for (int g = 1; g <= b06Lines; ++g) {
            std::string formula;
            if (g % 10 == 0)
                for (int k = g - 9; k < g; ++k)
                    formula += "+" + std::to_string(k) + ";";
            const std::string code = std::to_string(g);
            // Pads the code to four digits, so 7 becomes "0007". The min() keeps the unsigned
            // subtraction from wrapping round to a huge count once a code has more than four
            // digits.
            b06Rows.push_back({Value(std::string(4 - std::min<std::size_t>(4, code.size()), '0') + code),
                               Value(code), Value(g % 10 == 0 ? "K" : "C"),
                               formula.empty() ? Value() : Value(formula), Value(Decimal::fromInt64(g)),
                               Value(Decimal::fromInt64(g)), Value(Decimal::fromInt64(g))});
        }
        TWzKbmMemTable b06Table;
        b06Table.LoadRows(b06Fields, b06Rows);
        const double b06Pass = medianMs(
            longRuns,
            [&] {
                b06Table.SetRecNo(1 + (edit++ % 9));
                b06Table.Edit();
                b06Table.SetFieldValue("so_ps", Value(Decimal::fromInt64(edit)));
                b06Table.Post();
            },
            [&] { expect(LinePass::run(b06Table, b06.formula).ok(), "formula cycle"); });

        // F01-01: the editor opened (fetch, groups with footers, first offscreen paint), then one amount
        // keyed in and the group sums and footer that follow it.
        TWzClientQuery f0101Rows(&connection);
        // Declared after its query so that it is destroyed first. It lives outside the timed
        // function because the editor of the last run is needed again for the edits.
        std::unique_ptr<TStatementEditor> f0101Editor;
        // The old editor is closed before each run, so none is attached to the query while it is
        // fetched again, and closing is not timed, unlike with part II.
        const double f0101Open = medianMs(
            shortRuns, [&] { f0101Editor.reset(); },
            [&] {
                f0101Rows.SetStatement(f0101.openStmt);
                // The second argument lands in pma_bc, which here carries a list of kinds. Even
                // rows were seeded as 01 and odd ones as 02, so both are needed to reach the full
                // row count.
                bind(f0101Rows, "01,02,");
                f0101Rows.SetTableName(f0101.table);
                f0101Rows.SetKeyFields(f0101.keyFields);
                f0101Rows.Fetch();
                expect(f0101Rows.RecordCount() == rowCount, "wrong F01-01 row count");
                f0101Editor = std::make_unique<TStatementEditor>(f0101, f0101Rows);
                f0101Editor->resize(1280, 900);
                f0101Editor->show();
                f0101Editor->grab();
            });
        // Belongs to the open editor and may be used only until that is reset below.
        QAbstractItemModel* f0101View = f0101Editor->GrdBaseDmView()->model();
        const double f0101Edit = medianMs(longRuns, [&] {
            // Keeps the edits between row 1 and four fifths of the rows, 4,000 of 5,000. The row
            // is taken before the counter goes up, so a count of 63 edits row 64.
            const int row = 1 + (edit % (rowCount * 4 / 5));
            f0101View->setData(f0101Editor->IndexOf(row, "tien2_ps"), QString::number(edit++));
            // Reading the sum is part of the timed work, so sums that are worked out on demand are
            // counted too. The seeded tong_ps values are all positive, hence a zero would mean
            // there is no sum.
            expect(!f0101Editor->Groups()->GroupSum(0, "tong_ps").isZero(), "no group sum");
        });
        f0101Editor.reset();

        // Nothing has been printed up to here, so a failed check leaves no partial set of figures
        // on the standard output.
        const std::string pivotSize = lineLabel + " lines x " + classLabel + " classifications";
        report("pivot build, " + pivotSize, build);
        report("pivot pass after one edit, " + pivotSize, pass);
        report("first save, " + lineLabel + " lines x " + thousands(ticked) + " classifications (" +
                   thousands(lineCount * ticked) + " rows)",
               save);
        report("open part II, " + rowLabel + " rows", open);
        report("Thêm mục, " + thousands(itemClasses) + " classifications x " + thousands(itemCount) +
                   " items",
               addItems);
        report("B01/BCQT pivot pass after one edit, " + pivotSize, b01Pass);
        report("B06 formula pass, " + thousands(b06Lines) + " lines", b06Pass);
        report("open F01-01, " + rowLabel + " rows in three group levels", f0101Open);
        report("F01-01 group sums after one edit, " + rowLabel + " rows", f0101Edit);
        std::cout << "load average: " << loadAverage() << "\n";
    } catch (const std::exception& e) {
        // The message goes to the error stream and the exit code becomes 1, so a script can tell a
        // failed run from a finished one.
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
