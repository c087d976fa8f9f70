// One user's readers that ask for large results and never read them hold neither the database connections nor
// the server's threads: his requests over his cap are refused with a clear message, the rest wait for him
// without a pooled connection, and the other users log on and are served meanwhile.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "pgconnection.h"
#include "quickpasswordhash.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"
#include "wireattack.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassPhrase = "kiểm-thử";
constexpr const char* kPassword = "đúng";
constexpr int kWideRows = 25000; // about 25 MB: far more than the sockets between the two ends hold

const char* kStatements = R"(
-- @name wideRows: a large result
SELECT g AS so, repeat('x', 1000) AS chu FROM generate_series(1, 25000) g
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
)";

} // namespace

TEST(StalledReaders, FiftyOfOneUserLeaveThePoolAndTheThreadsToTwentyOthers) {
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    {
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
        const std::string hash = quickPasswordHash(kPassword);
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) "
                   "SELECT 'DV1', 'NV' || lpad(g::text, 2, '0'), $1 FROM generate_series(1, 20) g "
                   "UNION ALL SELECT 'DV1', 'KT', $1",
                   {hash});
    }
    ApplicationServerOptions options;
    options.port = 0;
    options.passPhrase = kPassPhrase;
    options.databaseConninfo = db.appConninfo();
    options.catalogue = &catalogue;
    options.limits.replyStall = 10min; // the stalled readers stay stalled while the test lasts
    ApplicationServer server(options);
    server.start();

    // Fifty sessions of KT, each asking for the wide rows at once and reading nothing.
    constexpr int kStalled = 50;
    std::vector<std::unique_ptr<StalledReader>> stalled;
    for (int i = 0; i < kStalled; ++i)
        stalled.push_back(
            std::make_unique<StalledReader>(server.port(), kPassPhrase, "DV1", "KT", kPassword));
    for (auto& reader : stalled)
        reader->ask({"wideRows", std::nullopt, 0});

    // Meanwhile twenty other users log on and read.
    std::vector<std::future<std::string>> others;
    for (int i = 1; i <= 20; ++i)
        others.push_back(std::async(std::launch::async, [&, i] {
            const std::string user = std::string(i < 10 ? "NV0" : "NV") + std::to_string(i);
            AppServerConnection connection;
            connection.connect({"127.0.0.1", server.port(), kPassPhrase});
            connection.logon("DV1", user, kPassword);
            TWzKbmMemTable table;
            table.SetStatement("unitName", catalogue.text("unitName"));
            connection.open(table);
            return table.FieldByName("ten_cq2").asText();
        }));
    // Far above any machine's log-on and read; held up by the stalled readers they would not be served at
    // all.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    for (auto& other : others) {
        ASSERT_EQ(other.wait_until(deadline), std::future_status::ready) << "a user was not served in time";
        try {
            EXPECT_EQ(other.get(), "Sở Tài chính");
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }

    // KT's requests up to his cap wait for him; the others were refused with the reason.
    int admitted = 0;
    StalledReader* waiting = nullptr;
    for (auto& reader : stalled) {
        const std::string refusal = reader->firstFrame();
        if (refusal.empty()) {
            ++admitted;
            waiting = reader.get();
        } else {
            EXPECT_NE(refusal.find("Người dùng KT đã có đủ 8 yêu cầu đang chạy hoặc chưa nhận xong kết quả"),
                      std::string::npos)
                << refusal;
        }
    }
    EXPECT_EQ(admitted, static_cast<int>(options.limits.streamsPerUser));
    // What waited so long arrives whole.
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->rows(), static_cast<std::size_t>(kWideRows));
    stalled.clear();
    server.stop();
}
