// A restart of PostgreSQL under a running application server costs the user one message at most.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "databasemigrator.h"
#include "localcluster.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const char* kStatements = R"(
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
-- @name unitNameSlowly: the unit's name after a moment
SELECT ten_cq2, pg_sleep(0.2) FROM public.dmdv WHERE ma_dv2 = :pma_dv2
-- @name nextId: a number of the sequence, which no plain read takes
SELECT nextval('kveth.g_id') AS id
-- @name unitVariables: the unit's system variables
SELECT * FROM kveth.sysvar WHERE ma_dv2 = :pma_dv2 ORDER BY varname
-- @table kveth.sysvar
)";

// The texts a user may see after a restart: Vietnamese, without the database's own English.
bool isVietnameseOnly(const std::string& text) {
    // rfind with position 0 tests for a prefix without searching further. The two English words
    // are ones libpq puts in its own messages about a lost connection, so finding either means raw
    // driver text got through.
    return text.rfind("Mất kết nối đến cơ sở dữ liệu", 0) == 0 && text.find("server") == std::string::npos &&
           text.find("connection") == std::string::npos;
}

TEST(PoolAfterDatabaseRestart, ReadsAndWritesGoOnWithOneFailureAtMostAndOnlyInVietnamese) {
    ThrowawayDatabase database("zared4-restart-", "zared4");
    LocalCluster& cluster = database.cluster();
    {
        PgConnection admin(cluster.conninfo("zared4"));
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                   {PasswordHasher::hash("đúng")});
    }
    StatementCatalogue catalogue({kStatements});
    ApplicationServerOptions options;
    // Port 0 lets the system choose a free port; the clients ask server.port() for it after the
    // start.
    options.port = 0;
    options.passPhrase = "khởi-động-lại";
    options.databaseConninfo = cluster.conninfo("zared4", DatabaseMigrator::kAppRole);
    options.catalogue = &catalogue;
    ApplicationServer server(options);
    server.start();

    // Several connections in the pool: requests at the same time.
    std::vector<std::unique_ptr<AppServerConnection>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<AppServerConnection>());
        clients.back()->connect({"127.0.0.1", server.port(), options.passPhrase});
        clients.back()->logon("DV1", "KT", "đúng");
    }
    std::vector<std::thread> busy;
    // Each request sleeps 0.2 s in the database, so the eight overlap and the pool has to open
    // more connections. A fast query could be served by one connection in turn, and the restart
    // would then break too little.
    for (auto& c : clients)
        busy.emplace_back([&c, &catalogue] {
            TWzKbmMemTable t;
            t.SetStatement("unitNameSlowly", catalogue.text("unitNameSlowly"));
            c->open(t);
        });
    for (auto& t : busy)
        t.join();
    // Four rather than eight leaves room for threads that start late.
    EXPECT_GE(server.pool().openCount(), 4);

    // The application server keeps running, so its pool still holds connections whose backends are
    // gone.
    cluster.stop();
    cluster.start();

    // Reads, a statement that is no plain read, and writes through RESOLVE, one after the other.
    int failures = 0;
    int written = 0;
    auto& c = *clients[0];
    // The 24 rounds give eight of each kind. Round 0 is a plain read, so that is what first meets
    // the dead connections.
    for (int i = 0; i < 24; ++i) {
        try {
            TWzKbmMemTable t;
            switch (i % 3) {
            case 0:
                t.SetStatement("unitName", catalogue.text("unitName"));
                c.open(t);
                EXPECT_EQ(t.FieldByName("ten_cq2").asText(), "Sở Tài chính");
                break;
            case 1:
                // Taking a number changes the sequence, so running this statement twice is not the
                // same as running it once.
                t.SetStatement("nextId", catalogue.text("nextId"));
                c.open(t);
                break;
            default:
                t.SetStatement("unitVariables", catalogue.text("unitVariables"));
                t.SetTableName("kveth.sysvar");
                t.SetKeyFields("ma_dv2;nam;varname");
                c.open(t);
                t.Append();
                t.FieldByName("nam").setValue(2025);
                // Rounds 2, 5, 8 and so on to 23 give V2, V5, V8 up to V23, so no two writes share
                // a key.
                t.FieldByName("varname").setValue("V" + std::to_string(i));
                t.Post();
                c.resolve(t);
                // Counted after resolve returns; a round that throws earlier adds nothing.
                ++written;
            }
        } catch (const RemoteError& e) {
            ++failures;
            EXPECT_TRUE(isVietnameseOnly(e.what())) << e.what();
        }
    }
    EXPECT_LE(failures, 1);
    PgConnection admin(cluster.conninfo("zared4"));
    // Equality works both ways: a write reported as done but lost makes the count too small, and
    // one stored although the user was told it failed makes it too large.
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM kveth.sysvar"), std::to_string(written));
    server.stop();
}

} // namespace
