#pragma once
#include "pgconnection.h"
#include "pgserveraccount.h"

// The owner role owns the program's databases and everything in them, and logs on only while an OwnerLogin
// lives: it then has LOGIN without a password, which our private clusters accept over their socket only.
// Before the OwnerLogin goes the role is locked again (NOLOGIN, PASSWORD NULL, no settings of its own),
// whatever a loaded script did to it meanwhile. Work on a database that may hold objects of a backup archive
// runs on a connection opened as the owner, never on a superuser's that switched role (the archive's code
// could switch it back). One OwnerLogin of a cluster lives at a time, across processes (an advisory lock):
// another waits for it, and a thread must not make a second while it holds one. Throws PgError.
class OwnerLogin {
public:
    explicit OwnerLogin(const PgServerAccount& superuser);
    ~OwnerLogin();
    OwnerLogin(const OwnerLogin&) = delete;
    OwnerLogin& operator=(const OwnerLogin&) = delete;

    // The owner on the superuser's server, for connections while this lives.
    const PgServerAccount& owner() const { return owner_; }

    // Locks the role now unless an OwnerLogin lives somewhere (waiting a few seconds for one that is going):
    // what a process killed with one left behind.
    static void lockIfUnused(const PgServerAccount& superuser);

    // The advisory lock (in the database "postgres") that an OwnerLogin holds; whoever takes it sees the role
    // as the last holder left it.
    static constexpr const char* kLockKey = "pg_catalog.hashtext('zared4_owner login')";

private:
    PgServerAccount owner_;
    PgConnection holder_; // the superuser's connection that holds the lock
};
