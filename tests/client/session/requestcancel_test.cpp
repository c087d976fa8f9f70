// The wait dialog's stop reaches the database: the running statement ends, nothing of its request is kept,
// and the user reads "Đã dừng".
#include "msgboxrecorder.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "qtapp.h"
#include "testappserver.h"
#include "twait.h"
#include "twzkbmmemtable.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

const char* kStatements = R"(
-- @name writeVariable: a system variable
INSERT INTO kveth.sysvar(ma_dv2, nam, varname, varvalue) VALUES (:pma_dv2, 2025, 'X', 'y')
-- @name sleepLong: a statement that would run for a minute
SELECT pg_sleep(60)
)";

TEST(RequestCancel, TheWaitDialogsStopEndsTheStatementOnTheServerAndKeepsNothing) {
    ensureQtApp();
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
               "('DV1', 'KT', 'Kế toán', 0, $1)",
               {PasswordHasher::hash("đúng")});
    TestAppServer app(db, &catalogue);
    auto connection = app.logOn("DV1", "KT", "đúng");
    TWait::SetStopHandler([&] { connection->requestCancel(); });

    TWzKbmMemTable write, sleep;
    write.SetStatement("writeVariable", catalogue.text("writeVariable"));
    write.SetTag(1);
    sleep.SetStatement("sleepLong", catalogue.text("sleepLong"));
    sleep.SetTag(1);

    // The user stops once the long statement runs on the server: the request ends stopped, long before the
    // minute the statement would take.
    const auto sleeping = [&] {
        return admin.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                            "state = 'active' AND query LIKE 'SELECT pg_sleep(60)%'") != "0";
    };
    MsgBoxRecorder recorder;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (sleeping()) {
            watcher.stop();
            TWait::RequestTermination();
        }
    });
    watcher.start(20);
    TWait wait(QStringLiteral("Đang thực hiện..."));
    const bool ended = wait.Start1([&] { connection->runTogether({&write, &sleep}); });
    watcher.stop();
    TWait::SetStopHandler({});

    EXPECT_FALSE(ended);
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].text, "Đã dừng");
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM kveth.sysvar"), "0");
    EXPECT_FALSE(sleeping()) << "the statement was stopped on the server";
}

} // namespace
