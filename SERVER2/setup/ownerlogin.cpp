/*
 * Opens the owner role for log-on while an object lives and locks it again afterwards. The holder
 * connection takes a session-level advisory lock before it alters the role, and keeps it until the
 * role is locked, so two holders never change the role at once. lockIfUnused takes the same lock
 * to clean up after a holder that died.
 */
#include "ownerlogin.h"

#include "databasemigrator.h"
#include "programroles.h"
#include "serverlog.h"

namespace {

// RESET ALL without a database clears just the role-wide settings; those made for single databases
// are stored apart and need the loop. NOLOGIN stops new log-ons but does not end open sessions.
void lock(PgConnection& superuser) {
    const std::string owner = superuser.quoteIdentifier(DatabaseMigrator::kOwnerRole);
    superuser.exec("ALTER ROLE " + owner + " NOLOGIN PASSWORD NULL");
    superuser.exec("ALTER ROLE " + owner + " RESET ALL");
    auto settings =
        superuser.exec("SELECT d.datname::text FROM pg_catalog.pg_db_role_setting s "
                       "JOIN pg_catalog.pg_database d ON d.oid OPERATOR(pg_catalog.=) s.setdatabase "
                       "WHERE s.setrole OPERATOR(pg_catalog.=) $1::pg_catalog.regrole",
                       {DatabaseMigrator::kOwnerRole});
    for (int i = 0; i < settings.rows(); ++i)
        superuser.exec("ALTER ROLE " + owner + " IN DATABASE " +
                       superuser.quoteIdentifier(settings.value(i, 0)) + " RESET ALL");
}

} // namespace

// Advisory locks are per database, so each user of kLockKey must connect to "postgres". Allowing
// LOGIN comes last because the destructor does not run when a constructor throws.
OwnerLogin::OwnerLogin(const PgServerAccount& superuser)
    : owner_(superuser), holder_(superuser.conninfo("postgres")) {
    owner_.user = DatabaseMigrator::kOwnerRole;
    owner_.password.clear();
    ProgramRoles::ensure(holder_);
    holder_.exec(std::string("SELECT pg_catalog.pg_advisory_lock(") + kLockKey + ")");
    holder_.exec("ALTER ROLE " + holder_.quoteIdentifier(DatabaseMigrator::kOwnerRole) +
                 " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD NULL");
}

OwnerLogin::~OwnerLogin() {
    try {
        lock(holder_);
    } catch (const std::exception& e) {
        WriteServerLog(std::string("Không khóa lại được vai trò chủ sở hữu: ") + e.what());
    }
    // The connection's end releases the advisory lock, whatever happened above.
}

void OwnerLogin::lockIfUnused(const PgServerAccount& superuser) {
    PgConnection conn(superuser.conninfo("postgres"));
    const bool exists =
        conn.scalar("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname OPERATOR(pg_catalog.=) $1",
                    {DatabaseMigrator::kOwnerRole})
            .has_value();
    if (!exists)
        return;
    // A killed holder's session may take a moment to end; a live holder locks the role itself when it goes.
    conn.exec("SET lock_timeout = '3s'");
    try {
        conn.exec(std::string("SELECT pg_catalog.pg_advisory_lock(") + kLockKey + ")");
    } catch (const PgError& e) {
        // 55P03 is the lock timeout: a holder still lives, and the role is left to it.
        if (e.sqlState() == "55P03")
            return;
        throw;
    }
    lock(conn);
}
