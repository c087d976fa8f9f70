#pragma once
#include "pgconnection.h"

// One transaction on a connection, as an object (libpqxx's `work`): begun when made, rolled back when it goes
// out of scope unless commit() ran. A rollback that fails (the connection is gone) is left to the pool, which
// drops such connections. Not copyable; one thread, like its connection.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& conn) : PgTransaction(conn, "BEGIN") {}
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    void commit();

protected:
    PgTransaction(PgConnection& conn, const char* begin);

private:
    PgConnection& conn_;
    bool open_ = true;
};

// A transaction that reads one snapshot of the whole database and writes nothing (libpqxx's
// `read_transaction`): what it reads of several tables fits together.
class PgReadTransaction : public PgTransaction {
public:
    explicit PgReadTransaction(PgConnection& conn)
        : PgTransaction(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") {}
};
