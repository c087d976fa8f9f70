// Speed of the statement editors: the formula pass over 2,000 lines with 600 formulas; opening an editor on
// 5,000 statement lines and on a 5,000-account trial balance through the in-process server (fetch, model,
// pass, first offscreen paint); pinsertb01tc on a 500-line template. Prints the median of several runs of
// each; the notes engine over 2,000 lines and eleven columns; playb05tc over 5,000 accounts and 200 rules;
// opening the S02/BTH worksheet on 5,000 rows and the pass that follows each of its edits; the XLSX export of
// a 5,000-line grid. Run it pinned (taskset -c 0,1) on an otherwise quiet machine.
#include "applicationserver.h"
#include "bctcprofiles.h"
#include "databasemigrator.h"
#include "gridworkbookexport.h"
#include "linepass.h"
#include "localcluster.h"
#include "passwordhasher.h"
#include "profileregistry.h"
#include "qtapp.h"
#include "statements.h"
#include "testcluster.h"
#include "tstatementeditor.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>

namespace fs = std::filesystem;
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

FieldDef field(const char* name, ValueType type) {
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// 2,000 lines: 1,400 detail lines and 600 totals,
// each total adding five lines, some of them totals further down.
std::vector<TWzKbmMemTable::RowValues> passLines() {
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 0; i < 2000; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%04d", i);
        const bool total = i % 10 < 3;
        std::string formula;
        if (total)
            for (int k = 1; k <= 5; ++k) {
                int ref = (i + k * 7) % 2000;
                if (ref % 10 < 3 && ref <= i)
                    ref = (ref + 3) % 2000; // no cycles: totals only name later totals
                char r[16];
                std::snprintf(r, sizeof r, "%04d", ref);
                formula += std::string(k == 3 ? "-" : "+") + r + ";";
            }
        rows.push_back({code, code, total ? "K" : "C", total ? Value(formula) : Value(),
                        Decimal::fromInt64(i * 1000), Decimal::fromInt64(i * 2000)});
    }
    return rows;
}

// "Kết xuất excel" of a 5,000-line statement grid: the workbook written to a file, median of 7.
double exportMs() {
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 0; i < 5000; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%05d", i);
        rows.push_back({std::to_string(i + 1), "Chỉ tiêu số " + std::to_string(i), code,
                        Decimal::fromInt64(i * 1000LL),
                        i % 7 ? Value(Decimal::fromInt64(-i * 37LL)) : Value()});
    }
    TWzKbmMemTable table;
    table.LoadRows({field("stt", ValueType::Text), field("ten_hieu", ValueType::Text),
                    field("ma_hieu", ValueType::Text), field("so_cuoi", ValueType::Decimal),
                    field("so_dau", ValueType::Decimal)},
                   rows);
    TWzMemTableModel model;
    model.SetDataSet(&table);
    QTemporaryDir dir;
    const QString file = dir.filePath("b03b.xlsx");
    return medianMs(
        7, [&] { QFile::remove(file); }, [&] { GridWorkbookExport::Export(model, file); });
}

} // namespace

int main() {
    ensureQtApp();
    AddStatementProfiles(ProfileRegistry::Program());
    int rc = 0;
    try {
        const double exported = exportMs();
        // The formula pass alone.
        TWzKbmMemTable table;
        const auto rows = passLines();
        const std::vector<FieldDef> fields = {
            field("ma_ct", ValueType::Text),     field("ma_hieu", ValueType::Text),
            field("chitiet", ValueType::Text),   field("congthuc", ValueType::Text),
            field("so_dau", ValueType::Decimal), field("so_cuoi", ValueType::Decimal)};
        const FormulaSpec& formula = ProfileRegistry::Program().ByReportCode("B01TC")->formula;
        std::string error;
        const double pass = medianMs(
            21, [&] { table.LoadRows(fields, rows); },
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
        for (const auto& c : notesFormula.columns)
            notesFields.push_back(field(c.c_str(), ValueType::Decimal));
        std::vector<TWzKbmMemTable::RowValues> notesRows;
        for (const auto& r : rows) {
            TWzKbmMemTable::RowValues n(r.begin(), r.begin() + 4);
            for (std::size_t c = 0; c < notesFormula.columns.size(); ++c)
                n.push_back(Decimal::parse("1234.5"));
            notesRows.push_back(std::move(n));
        }
        const double notes = medianMs(
            21, [&] { table.LoadRows(notesFields, notesRows); },
            [&] {
                auto r = LinePass::run(table, notesFormula);
                error = r.error;
            });
        if (!error.empty())
            throw std::runtime_error(error);

        ThrowawayDatabase bench("zared4-stmtbench-");
        LocalCluster& cluster = bench.cluster();
        PgConnection admin(cluster.conninfo("bench"));
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                   {PasswordHasher::hash("x")});
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) "
                   "SELECT 'DV1', 2025, 'U' || g, 'Đơn vị ' || g FROM generate_series(1, 40) g");
        // A 500-line B01 template for the creation call, then 5,000 stored lines of one unit for the editor.
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
        admin.exec("INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet) "
                   "SELECT 'B01TC', lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu ' || g, 'C' FROM "
                   "generate_series(1, 500) g");
        PgConnection app(cluster.conninfo("bench", DatabaseMigrator::kAppRole));
        int unit = 0;
        const double create = medianMs(
            11, [&] { ++unit; },
            [&] { app.exec("SELECT kveth.pinsertb01tc('DV1', 2025, 0, $1)", {"U" + std::to_string(unit)}); });

        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, ten_hieu, "
                   "chitiet, congthuc, "
                   "so_dau, so_cuoi) SELECT 'DV1', 2025, 0, 'U40', 'B01TC', lpad(g::text, 5, '0'), g::text, "
                   "'Chỉ tiêu ' || g, CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, "
                   "CASE WHEN g % 10 = 0 THEN '+' || (g - 1) || ';+' || (g - 2) || ';' END, g, g * 2 "
                   "FROM generate_series(1, 5000) g");
        admin.exec(
            "INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk, trong_bang) "
            "SELECT 'DV1', 2025, lpad(g::text, 6, '0'), 'C', 1 + (g % 2) FROM generate_series(1, 5000) g");
        admin.exec("SELECT kveth.pinsertcdtk('DV1', 2025, 1, 'U40')");
        admin.exec("UPDATE kveth.cdtk SET du_no1 = 1000, ps_no = 10");
        // 200 B05 rules over account prefixes of the 5,000-account trial balance, whole year.
        admin.exec(
            "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_co1, lk_co) "
            "SELECT 'DV1', 2025, 0, 'U40', lpad(g::text, 6, '0'), g, g * 2 FROM generate_series(1, 5000) g");
        admin.exec(
            "INSERT INTO kveth.dmquytac_lay SELECT 'B05TC', lpad((g % 5)::text, 4, '0'), "
            "(ARRAY['tk411','tk413','tk421','tk4311','tk4318','tk4681','tk4688'])[1 + g % 7], 'CDTK', "
            "'CDTK', lpad((g % 50)::text, 4, '0'), CASE WHEN g % 2 = 0 THEN 'du_co1' ELSE 'lk_co' END, "
            "CASE WHEN g % 3 = 0 THEN -1 ELSE 1 END FROM generate_series(1, 200) g");
        // The worksheet: 5,000 rows of one year, every tenth a total of the two rows above it.
        admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'S02BTH'");
        admin.exec(
            "INSERT INTO kveth.dmmaubctc(ma_bc, ma_ct, ma_hieu, ten_hieu, chitiet, congthuc, editcong) "
            "SELECT 'S02BTH', lpad(g::text, 5, '0'), g::text, 'Chỉ tiêu ' || g, "
            "CASE WHEN g % 10 = 0 THEN 'K' ELSE 'C' END, "
            "CASE WHEN g % 10 = 0 THEN '+' || (g - 1) || ';+' || (g - 2) || ';' END, "
            "CASE WHEN g % 10 <> 0 THEN 'C' END FROM generate_series(1, 5000) g");
        admin.exec(
            "INSERT INTO kveth.s02bth(ma_dv2, nam, ma_ct, ma_hieu, ten_hieu, chitiet, editcong, so_cong, "
            "so_tru) SELECT 'DV1', 2025, ma_ct, ma_hieu, ten_hieu, chitiet, editcong, "
            "ma_hieu::int * 3, ma_hieu::int FROM kveth.dmmaubctc WHERE ma_bc = 'S02BTH'");
        admin.exec("ANALYZE");
        const double fill = medianMs(
            11, [] {},
            [&] {
                app.exec("BEGIN");
                app.exec("SELECT kveth.playb05tc('DV1', 2025, 'U40')");
                app.exec("COMMIT");
            });

        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = "bench";
        options.databaseConninfo = cluster.conninfo("bench", DatabaseMigrator::kAppRole);
        ApplicationServer server(options);
        server.start();
        AppServerConnection connection;
        connection.connect({"127.0.0.1", server.port(), "bench"});
        connection.logon("DV1", "KT", "x");

        auto openEditor = [&](const StatementProfile& profile, int quarter, int expectRows) {
            TWzClientQuery query(&connection);
            query.SetStatement(profile.openStmt);
            for (auto& p : query.Params()) {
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
            if (query.RecordCount() != expectRows)
                throw std::runtime_error("wrong row count");
            TStatementEditor editor(profile, query);
            editor.pQui = quarter;
            if (profile.formula.enabled && profile.formula.onOpen)
                editor.TinhCongthuc(false);
            editor.resize(1280, 900);
            editor.show();
            editor.grab();
            editor.hide();
        };
        const double open = medianMs(
            7, [] {}, [&] { openEditor(*ProfileRegistry::Program().ByReportCode("B01TC"), 0, 5000); });
        const double trial = medianMs(
            7, [] {}, [&] { openEditor(*ProfileRegistry::Program().ByReportCode("CDTK"), 1, 5000); });
        const StatementProfile& worksheet = *ProfileRegistry::Program().ByLauncher("TvS02BTH0Form");
        const double s02 = medianMs(
            7, [] {}, [&] { openEditor(worksheet, 0, 5000); });
        TWzClientQuery s02Rows(&connection);
        s02Rows.SetStatement(worksheet.openStmt);
        s02Rows.ParamByName("pnam").setValue(2025);
        s02Rows.Fetch();
        const double s02Pass = medianMs(
            21,
            [&] {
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

        std::cout << "formula pass, 2,000 lines / 600 formulas: " << pass << " ms (median of 21)\n"
                  << "pinsertb01tc, 500-line template:          " << create << " ms (median of 11)\n"
                  << "open B01 editor, 5,000 lines:             " << open << " ms (median of 7)\n"
                  << "open trial balance, 5,000 accounts:       " << trial << " ms (median of 7)\n"
                  << "notes engine, 2,000 lines x 11 columns:   " << notes << " ms (median of 21)\n"
                  << "playb05tc, 5,000 accounts / 200 rules:    " << fill << " ms (median of 11)\n"
                  << "open S02/BTH worksheet, 5,000 rows:       " << s02 << " ms (median of 7)\n"
                  << "S02/BTH pass after an edit, 5,000 rows:   " << s02Pass << " ms (median of 21)\n"
                  << "XLSX export, 5,000 lines:                 " << exported << " ms (median of 7)\n";
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
