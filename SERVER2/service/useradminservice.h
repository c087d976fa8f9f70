#pragma once
#include "pgconnection.h"
#include "servermessages.h"
#include "serversession.h"

class ApplicationServer;

// The user administration of the application server: users, passwords, groups, rights and the account
// policy of the session's own unit, always acting as the session's user. The database functions
// (kveth.puser_*, pgroup_*, prights_save, ppolicy_save) check the acting user's rights again and make each
// change in one transaction; the application role cannot write these tables otherwise. New passwords are
// checked against the unit's policy and hashed here; no password or hash goes back to a client.
// Errors raise with the Vietnamese text the user sees.
class UserAdminService {
public:
    // Adds USER_SAVE … POLICY_GET to `server` (before it starts).
    static void registerOperations(ApplicationServer& server);

    static ServerMessages::UserAdminResult saveUser(PgConnection& conn, const ServerSession& session,
                                                    const ServerMessages::UserSaveRequest& request);
    static void deleteUser(PgConnection& conn, const ServerSession& session, const std::string& userName);
    static void changeOwnPassword(PgConnection& conn, const ServerSession& session,
                                  const std::string& password);
    static void setPassword(PgConnection& conn, const ServerSession& session,
                            const ServerMessages::PasswordRequest& request);
    static void saveGroup(PgConnection& conn, const ServerSession& session,
                          const ServerMessages::GroupSaveRequest& request);
    // `deleted` of the result: how many users went with the group.
    static ServerMessages::UserAdminResult deleteGroup(PgConnection& conn, const ServerSession& session,
                                                       const std::string& code);
    static ServerMessages::UserAdminResult saveRights(PgConnection& conn, const ServerSession& session,
                                                      const ServerMessages::RightsSaveRequest& request);
    static void savePolicy(PgConnection& conn, const ServerSession& session,
                           const ServerMessages::PasswordPolicy& policy);

    // A new installation: true while the database holds no user, so nobody could log on.
    static bool needsFirstAdministrator(PgConnection& conn);
    // Creates that first administrator of `unit` (kveth.puser_firstadmin); the password must satisfy the
    // unit's policy. There is no session yet: only the in-process server of a single machine calls this.
    static std::int64_t createFirstAdministrator(PgConnection& conn, const std::string& unit,
                                                 const std::string& userName, const std::string& fullName,
                                                 const std::string& password);
};
