/*
 * Runs the pool and the transaction guard against a real database. A lease gives its connection
 * back when it is destroyed, so the tests steer the pool by scope: they hold leases to exhaust it
 * and drop them to see what the next borrower gets.
 */
#include "pgconnectionpool.h"
#include "pgtransaction.h"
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

    // The lease moves into a local and dies with the thread's function, about 100 ms into the main
    // thread's wait. The thread refers to the outer lease, so it must be joined before the test
    // ends.
    std::thread giver([&] {
        std::this_thread::sleep_for(100ms);
        auto released = std::move(a);
    });
    EXPECT_NO_THROW(pool.acquire(2000ms));
    giver.join();
    // Two, not three: the waiter got the returned connection.
    EXPECT_EQ(pool.openCount(), 2);
}

TEST(PgConnectionPool, AReturnedConnectionKeepsNoTemporaryTableAndNoOpenTransaction) {
    TestDatabase db;
    // With one slot the second lease cannot come from a connection the first never touched.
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

TEST(PgConnectionPool, ConnectionsTheDatabaseEndedAreReplacedBeforeTheyAreHandedOut) {
    TestDatabase db;
    PgConnectionPool pool(db.appConninfo(), 3);
    {
        // Held together, the leases force three connections open; taken in turn, one could serve
        // all.
        std::vector<PgConnectionPool::Lease> leases;
        for (int i = 0; i < 3; ++i) {
            leases.push_back(pool.acquire());
            leases.back().MarkClean();
        }
    }
    PgConnection admin(db.superuserConninfo());
    admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
               "pg_backend_pid()",
               {db.name()});
    // Termination is only signalled, so this waits up to 100 times 20 ms for the sessions to go.
    for (int i = 0;
         i < 100 && admin.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
                                 "pg_backend_pid()",
                                 {db.name()}) != "0";
         ++i)
        std::this_thread::sleep_for(20ms);
    std::vector<PgConnectionPool::Lease> leases;
    for (int i = 0; i < 3; ++i) {
        leases.push_back(pool.acquire());
        EXPECT_NO_THROW(leases.back()->exec("SELECT 1"));
    }
}

TEST(PgTransaction, RollsBackUnlessCommitted) {
    TestDatabase db;
    PgConnection conn(db.superuserConninfo());
    conn.exec("CREATE TABLE t (a int)");
    {
        PgTransaction kept(conn);
        conn.exec("INSERT INTO t VALUES (1)");
        kept.commit();
    }
    try {
        PgTransaction dropped(conn);
        conn.exec("INSERT INTO t VALUES (2)");
        throw std::runtime_error("a failure halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(PQtransactionStatus(conn.raw()), PQTRANS_IDLE);
    // A surviving second insert would give "1,2".
    EXPECT_EQ(conn.scalar("SELECT string_agg(a::text, ',') FROM t"), "1");
}
