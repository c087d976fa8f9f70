// A pooled connection keeps the program's settings whatever the database or server is configured with.
#include "applicationserver.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "testappserver.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

// The date and the number are constants, so a wrong reading can come only from the session's
// settings and not from stored data.
const char* kStatements = R"(
-- @name settings: what the connection reads dates and numbers with
SELECT current_setting('DateStyle') AS datestyle, current_setting('TimeZone') AS zone,
       current_setting('search_path') AS path, date '2025-03-05' AS ngay, 1234.50::numeric(20, 2) AS so_tien
)";

TEST(PinnedSession, ADatabaseWithOtherDateStyleStillReadsDatesRight) {
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    PgConnection admin(db.superuserConninfo());
    // Settings made with ALTER DATABASE reach only sessions that start later, so they are in place
    // before the application server is created and opens its connections.
    admin.exec("ALTER DATABASE " + db.name() + " SET DateStyle = 'SQL, DMY'");
    admin.exec("ALTER DATABASE " + db.name() + " SET TimeZone = 'America/New_York'");
    admin.exec("ALTER DATABASE " + db.name() + " SET lc_monetary = 'C'");
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
               "('DV1', 'KT', 'Kế toán', 0, $1)",
               {PasswordHasher::hash("đúng")});
    // The server is given the catalogue's address; the catalogue is declared first and therefore
    // outlives it.
    TestAppServer app(db, &catalogue);
    auto connection = app.logOn("DV1", "KT", "đúng");
    for (int round = 0; round < 2; ++round) { // a connection that came back to the pool keeps them too
        TWzKbmMemTable t;
        t.SetStatement("settings", catalogue.text("settings"));
        connection->open(t);
        EXPECT_EQ(t.FieldByName("datestyle").asText(), "ISO, YMD");
        EXPECT_EQ(t.FieldByName("zone").asText(), "Asia/Ho_Chi_Minh");
        EXPECT_EQ(t.FieldByName("path").asText(), "kveth,public,expdv");
        // Under the database's own 'SQL, DMY' this date would arrive as 05/03/2025, which is
        // easily read as 3 May. Comparing with a Date value proves day and month were not swapped.
        EXPECT_EQ(t.FieldByName("ngay").value(), Value(Date::make(2025, 3, 5)));
        EXPECT_EQ(t.FieldByName("so_tien").asText(), "1234.50");
    }
}

} // namespace
