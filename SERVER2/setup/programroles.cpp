/*
 * Creates the owner and the application role where pg_roles has no row for them; the first cannot
 * log on, the second can.
 */
#include "programroles.h"

#include "databasemigrator.h"
#include "pgconnection.h"

namespace {

void createRoleIfMissing(PgConnection& conn, const std::string& role, const std::string& attributes) {
    if (conn.scalar("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}))
        return;
    // CREATE ROLE takes no bound parameters, so the name is quoted into the text.
    conn.exec("CREATE ROLE " + conn.quoteIdentifier(role) + " " + attributes);
}

} // namespace

void ProgramRoles::ensure(PgConnection& superuser) {
    createRoleIfMissing(superuser, DatabaseMigrator::kOwnerRole,
                        "NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE");
    createRoleIfMissing(superuser, DatabaseMigrator::kAppRole,
                        "LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS");
}
