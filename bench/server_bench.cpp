// Fetch speed of the application server against plain libpq: loads 200,000 statement lines into kveth.b0tc
// on a throwaway cluster, fetches them (a) with libpq and (b) through the in-process server with MULTI_QUERY,
// and prints both times, their ratio, and the round trip of a one-row QUERY.
#include "applicationserver.h"
#include "databasemigrator.h"
#include "databasesetup.h"
#include "localcluster.h"
#include "passwordhasher.h"
#include "testcluster.h"
#include "twzmultiqueryclient.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 200000;
constexpr const char* kSelect =
    "SELECT * FROM kveth.b0tc WHERE ma_dv2 = :pma_dv2 AND nam = :pnam ORDER BY id";
constexpr const char* kOneRow = "SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2";

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main() {
    std::string root;
    auto o = TestCluster::throwawayOptions("zared4-bench-", root);
    LocalCluster cluster(o);
    int rc = 0;
    try {
        cluster.create();
        cluster.start();
        DatabaseSetup::ensureDatabase(cluster, "bench", DatabaseMigrator::defaultDbDir());
        {
            PgConnection admin(cluster.conninfo("bench"));
            admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'ĐƠN VỊ THỬ')");
            admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                       {PasswordHasher::hash("x")});
            admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ten_hieu, chitiet, "
                       "so_dau, so_cuoi) "
                       "SELECT 'DV1', 2025, 0, 'DV' || (g % 50), 'B01TC', lpad((g % 400)::text, 3, '0'), "
                       "'Chỉ tiêu số ' || g, 'C', g * 1000.25, g * 2000.5 FROM generate_series(1, " +
                       std::to_string(kRows) + ") g");
            admin.exec("ANALYZE kveth.b0tc");
        }

        auto start = Clock::now();
        {
            PgConnection conn(cluster.conninfo("bench", DatabaseMigrator::kAppRole));
            auto r = conn.execOne("SELECT * FROM kveth.b0tc WHERE ma_dv2 = $1 AND nam = $2 ORDER BY id",
                                  {"DV1", "2025"});
            std::size_t bytes = 0;
            for (int row = 0; row < r.rows(); ++row)
                for (int col = 0; col < r.columns(); ++col)
                    bytes += std::string(r.value(row, col)).size();
            if (r.rows() != kRows || bytes == 0)
                throw std::runtime_error("libpq fetched the wrong row count");
        }
        double plain = seconds(start);

        StatementCatalogue catalogue({std::string("-- @name lines: lines\n") + kSelect +
                                      "\n-- @name oneRow: one row\n" + kOneRow + "\n"});
        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = "bench";
        options.databaseConninfo = cluster.conninfo("bench", DatabaseMigrator::kAppRole);
        options.catalogue = &catalogue;
        ApplicationServer server(options);
        server.start();
        AppServerConnection connection;
        connection.connect({"127.0.0.1", server.port(), "bench"});
        connection.logon("DV1", "KT", "x");

        TWzKbmMemTable lines;
        lines.SetStatement("lines", kSelect);
        lines.ParamByName("pnam").setValue(2025);
        TWzMultiQueryClient client;
        client.Client = &connection;
        start = Clock::now();
        client.GetMultiQueryData({&lines});
        double served = seconds(start);
        if (lines.RecordCount() != kRows)
            throw std::runtime_error("the server fetched the wrong row count");

        TWzKbmMemTable one;
        one.SetStatement("oneRow", kOneRow);
        constexpr int kTrips = 500;
        start = Clock::now();
        for (int i = 0; i < kTrips; ++i)
            connection.open(one);
        double trip = seconds(start) / kTrips;

        std::cout << "rows:                 " << kRows << "\n"
                  << "(a) libpq:            " << plain << " s\n"
                  << "(b) server MULTI_QUERY: " << served << " s\n"
                  << "ratio (b)/(a):        " << served / plain << "\n"
                  << "one-row QUERY:        " << trip * 1000 << " ms\n";
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        rc = 1;
    }
    cluster.stop();
    fs::remove_all(root);
    return rc;
}
