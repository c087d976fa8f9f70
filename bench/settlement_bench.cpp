// Speed of the settlement editors: the part-I pivot of 300 lines and 100 classifications laid out from its
// stored rows, and the formula pass with the totals after one edit; the first save of 300 lines x 50 ticked
// classifications (15,000 new rows) in one resolve through the in-process server; opening a part-II editor on
// 5,000 rows (fetch, groups, first offscreen paint); "Thêm mục" for 20 classifications x 50 items in one
// request. Prints the median of several runs of each as "<what>: <N> ms".
// Run it pinned (taskset -c 0,1) and on all cores, on an otherwise quiet machine.
#include "applicationserver.h"
#include "databasemigrator.h"
#include "linepass.h"
#include "localcluster.h"
#include "passwordhasher.h"
#include "pivotsaveplan.h"
#include "profileregistry.h"
#include "qtapp.h"
#include "settlementprofiles.h"
#include "statements.h"
#include "testcluster.h"
#include "tstatementeditor.h"
#include "twzclientquery.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

using Clock = std::chrono::steady_clock;

namespace {

double medianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void bind(TWzKbmMemTable& t, const char* maBc, std::vector<std::pair<const char*, Value>> more = {}) {
    for (auto& p : t.Params()) {
        p.setValue(Value());
        if (sameFieldName(p.name, "pnam"))
            p.setValue(2025);
        else if (sameFieldName(p.name, "pqui"))
            p.setValue(1);
        else if (sameFieldName(p.name, "pma_dv"))
            p.setValue("U1");
        else if (sameFieldName(p.name, "pma_bc"))
            p.setValue(maBc);
        for (const auto& [name, value] : more)
            if (sameFieldName(p.name, name))
                p.setValue(value);
    }
}

void report(const char* what, double ms) {
    std::cout << what << ": " << static_cast<long long>(ms + 0.5) << " ms\n";
}

} // namespace

int main() {
    ensureQtApp();
    AddSettlementProfiles(ProfileRegistry::Program());
    const StatementProfile& part1 = *ProfileRegistry::Program().ByLauncher("TvB0QT0Form");
    const StatementProfile& part2 = *ProfileRegistry::Program().ByLauncher("TVB0QTP20Form");
    int rc = 0;
    try {
        ThrowawayDatabase bench("zared4-settlebench-");
        LocalCluster& cluster = bench.cluster();
        PgConnection admin(cluster.conninfo("bench"));
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                   {PasswordHasher::hash("x")});
        admin.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'U1', 'Đơn vị 1')");
        // 100 classifications; 300 template lines, every tenth the total of the nine above it.
        admin.exec(
            "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) "
            "SELECT 'DV1', 2025, lpad((40 + g / 10)::text, 3, '0') || lpad(g::text, 3, '0'), 'LK ' || g "
            "FROM generate_series(1, 100) g");
        admin.exec("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B011QT'");
        admin.exec("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet, congthuc) "
                   "SELECT 'B011QT', lpad(g::text, 4, '0'), g::text, 'Chỉ tiêu ' || g, "
                   "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, CASE WHEN g % 10 = 0 THEN "
                   "(SELECT string_agg('+' || k || ';', '') FROM generate_series(g - 9, g - 1) k) END "
                   "FROM generate_series(1, 300) g");
        // 50 top-level expense items with three sub-items each.
        admin.exec(
            "INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chk) "
            "SELECT 'DV1', 2025, (6000 + 50 * g)::text, 'Mục ' || g, NULL, 0 FROM generate_series(1, 50) g "
            "UNION ALL SELECT 'DV1', 2025, (6000 + 50 * g + s)::text, 'Tiểu mục ' || g || '.' || s, "
            "(6000 + 50 * g)::text, 0 FROM generate_series(1, 50) g, generate_series(1, 3) s");
        // 5,000 part-II rows of another report code for the opening.
        admin.exec(
            "INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, "
            "tieu_muc, ma_muc, tong_ps) SELECT 'DV1', 2025, 1, 'U1', 'B015QT', '040' || lpad((g % 20)::text, "
            "3, "
            "'0'), '040', lpad((g % 20)::text, 3, '0'), (6000 + 50 * (g / 100))::text, g::text, g::text, g "
            "FROM generate_series(1, 5000) g");
        admin.exec("ANALYZE");

        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = "bench";
        options.databaseConninfo = cluster.conninfo("bench", DatabaseMigrator::kAppRole);
        ApplicationServer server(options);
        server.start();
        AppServerConnection connection;
        connection.connect({"127.0.0.1", server.port(), "bench"});
        connection.logon("DV1", "KT", "x");

        // The pivot's inputs, read once; 15,000 stored rows (50 classifications) for the build.
        TWzKbmMemTable lines, columns, none, stored;
        lines.SetStatement(part1.pivot.linesStmt);
        columns.SetStatement(part1.pivot.columnsStmt);
        none.SetStatement(part1.pivot.storedStmt);
        for (TWzKbmMemTable* t : {&lines, &columns, &none})
            bind(*t, "B011QT");
        connection.runTogether({&lines, &columns, &none});
        std::vector<TWzKbmMemTable::RowValues> storedRows;
        for (int l = 0; l < lines.RecordCount(); ++l)
            for (int c = 0; c < 50; ++c)
                storedRows.push_back({Value(std::int64_t(l * 100 + c)), Value("DV1"), Value(2025), Value(1),
                                      Value("U1"), Value("B011QT"), lines.RowAt(l).value("ma_ct"),
                                      columns.RowAt(c * 2).value("ma_hieu"), Value(), Value(),
                                      Value(Decimal::fromInt64(l + c)), Value(Decimal::fromInt64(l))});
        stored.LoadRows(none.FieldDefs(), storedRows);

        TWzKbmMemTable table;
        std::unique_ptr<Pivot> pivot;
        const double build = medianMs(
            11, [&] { pivot = std::make_unique<Pivot>(part1.pivot, Pivot::ColumnsOf(columns, "ma_hieu")); },
            [&] {
                pivot->Load(table, lines, stored);
                pivot->AddBands();
            });
        FormulaSpec formula = part1.formula;
        formula.columns = pivot->MeasureFields();
        int edit = 0;
        const double pass = medianMs(
            21,
            [&] {
                table.SetRecNo(1 + (edit++ % 9));
                table.Edit();
                table.SetFieldValue(pivot->FieldName(3, 1), Value(Decimal::fromInt64(edit)));
                table.Post();
            },
            [&] {
                if (!LinePass::run(table, formula).ok())
                    throw std::runtime_error("formula cycle");
                pivot->WriteTotals(table);
            });

        // The first save: 50 ticked classifications over 300 lines, nothing stored yet.
        Pivot fresh(part1.pivot, Pivot::ColumnsOf(columns, "ma_hieu"));
        fresh.Load(table, lines, none);
        for (int c = 0; c < 100; c += 2)
            fresh.SetTicked(c, true);
        const double save = medianMs(
            5, [&] { admin.exec("DELETE FROM kveth.b0qtp1"); },
            [&] {
                TWzClientQuery current(&connection);
                current.SetStatement(part1.pivot.storedStmt);
                bind(current, "B011QT");
                current.SetTableName(part1.pivot.storedTable);
                current.SetKeyFields("ma_dv2;nam;id");
                current.Fetch();
                const PivotSavePlan plan = PivotSavePlan::Make(fresh, table, current);
                TWzClientQuery ids(&connection);
                ids.SetStatement(Statements::QtNewIds);
                ids.ParamByName("pn").setValue(static_cast<std::int64_t>(plan.Inserts().size()));
                ids.Fetch();
                std::vector<std::int64_t> newIds;
                for (int r = 0; r < ids.RecordCount(); ++r)
                    newIds.push_back(ids.RowAt(r)[0].asInt());
                plan.ApplyTo(current, fresh, table, newIds, {"DV1", 2025, 1, "U1", "B011QT", ""});
                current.ApplyUpdates();
            });
        if (admin.scalar("SELECT count(*) FROM kveth.b0qtp1").value_or("") != "15000")
            throw std::runtime_error("the save did not write 15,000 rows");

        const double open = medianMs(
            7, [] {},
            [&] {
                TWzClientQuery query(&connection);
                query.SetStatement(part2.openStmt);
                bind(query, "B015QT");
                query.SetTableName(part2.table);
                query.SetKeyFields(part2.keyFields);
                query.Fetch();
                if (query.RecordCount() != 5000)
                    throw std::runtime_error("wrong part-II row count");
                TStatementEditor editor(part2, query);
                editor.resize(1280, 900);
                editor.show();
                editor.grab();
                editor.hide();
            });

        std::string classifications, items;
        for (int c = 0; c < 20; ++c)
            classifications += (c ? ";" : "") + columns.RowAt(c).value("ma_hieu").toText();
        for (int g = 1; g <= 50; ++g)
            items += (g > 1 ? ";" : "") + std::to_string(6000 + 50 * g);
        const double addItems = medianMs(
            5, [&] { admin.exec("DELETE FROM kveth.b0qtp2 WHERE ma_bc = 'B011QT'"); },
            [&] {
                TWzKbmMemTable make, reread;
                make.SetStatement(Statements::B0qtp2InsertItems);
                bind(make, "B011QT", {{"plk", Value(classifications)}, {"pmuc", Value(items)}});
                make.SetTag(1);
                reread.SetStatement(part2.openStmt);
                bind(reread, "B011QT");
                connection.runTogether({&make, &reread});
                if (reread.RecordCount() != 20 * 50 * 4)
                    throw std::runtime_error("wrong number of rows made");
            });

        report("pivot build, 300 lines x 100 classifications", build);
        report("pivot pass after one edit, 300 lines x 100 classifications", pass);
        report("first save, 300 lines x 50 classifications (15,000 rows)", save);
        report("open part II, 5,000 rows", open);
        report("Thêm mục, 20 classifications x 50 items", addItems);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
