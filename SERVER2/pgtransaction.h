#pragma once
#include "pgconnection.h"

#include <string>

// One transaction on a connection, as an object (libpqxx's `work`): begun when made, rolled back when it goes
// out of scope unless commit() ran. A rollback that fails (the connection is gone) is left to the pool, which
// drops such connections. Not copyable; one thread, like its connection.
class PgTransaction {
public:
    // `begin` may carry the transaction's modes ("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY").
    explicit PgTransaction(PgConnection& conn, const std::string& begin = "BEGIN");
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    void commit();

private:
    PgConnection& conn_;
    bool open_ = true;
};
