#include "passwordhasher.h"
#include "pgconnection.h"
#include "sessionlimitrule.h"
#include "testappserver.h"

#include <gtest/gtest.h>

// The client warns at the unit's limit, gives the grace minutes and then closes the open forms through their
// save question: the server must still hold the session then, or those saves fail.
TEST(SessionLimit, TheServerKeepsTheSessionUntilTheClientsOwnEnd) {
    TestDatabase db;
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', 'BỘ A', 'SỞ B')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
               "('DV1', 'KT', 'Nguyễn Văn Kế', 0, $1)",
               {PasswordHasher::hash("đúng")});
    admin.exec("INSERT INTO kveth.usercfg(ma_dv2, apptimeout) VALUES ('DV1', 30)");
    TestAppServer app(db);
    const auto loggedOnAt = ServerSession::Clock::now();
    auto connection = app.logOn("DV1", "KT", "đúng");
    ASSERT_EQ(app.server().sessions().all().size(), 1u);
    const auto expiresAt = app.server().sessions().all().front()->expiresAt;
    const auto clientEnd = loggedOnAt + std::chrono::minutes(30 + SessionLimitRule::kGraceMinutes);
    EXPECT_GT(expiresAt, clientEnd + std::chrono::minutes(10));
    EXPECT_LT(expiresAt, clientEnd + std::chrono::hours(1)) << "a client that ignores the limit is cut off";
}
