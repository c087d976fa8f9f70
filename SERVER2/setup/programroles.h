#pragma once

class PgConnection;

// The program's two cluster-wide roles: the owner of its databases (which logs on only while an OwnerLogin
// lives) and the application role the server works as. Run on a superuser's connection; safe to repeat:
// existing roles are kept as they are. Throws PgError.
class ProgramRoles {
public:
    static void ensure(PgConnection& superuser);
};
