#include "pgconnectionpool.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(PgConnectionPool, HandsOutAtMostItsSizeAndTimesOut) {
    TestDatabase db;
    PgConnectionPool pool(db.appConninfo(), 2);
    auto a = pool.acquire();
    auto b = pool.acquire();
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(pool.acquire(200ms), PgError);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    std::thread giver([&] {
        std::this_thread::sleep_for(100ms);
        auto released = std::move(a);
    });
    EXPECT_NO_THROW(pool.acquire(2000ms));
    giver.join();
    EXPECT_EQ(pool.openCount(), 2);
}

TEST(PgConnectionPool, AReturnedConnectionKeepsNoTemporaryTableAndNoOpenTransaction) {
    TestDatabase db;
    PgConnectionPool pool(db.appConninfo(), 1);
    {
        auto c = pool.acquire();
        c->exec("BEGIN");
        c->exec("CREATE TEMP TABLE left_over(a int)");
        c->exec("INSERT INTO left_over VALUES (1)");
    }
    auto c = pool.acquire();
    EXPECT_EQ(PQtransactionStatus(c->raw()), PQTRANS_IDLE);
    EXPECT_EQ(c->scalar("SELECT to_regclass('pg_temp.left_over') IS NULL"), "t");
}
