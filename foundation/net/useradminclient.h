#pragma once
#include "appserverconnection.h"
#include "servermessages.h"

#include <set>

// What the user and group managers, the rights tree and the policy forms call. Each call is one request that
// the server runs as the logged-on user, in the session's unit, checking the rights itself; names, codes and
// passwords are trimmed there. Errors: RemoteError with the message to show (refused, invalid input, or the
// database's text), and nothing was changed. Thread-safe as the connection is; long only when the server is.
class UserAdminClient {
public:
    static constexpr std::chrono::milliseconds kTimeout{60000};

    explicit UserAdminClient(AppServerConnection& connection) : connection_(connection) {}

    // A new user when `originalUserName` is empty; an empty password keeps the stored one. Returns the
    // userid.
    std::int64_t saveUser(const ServerMessages::UserSaveRequest& user);
    void deleteUser(const std::string& userName);
    // The logged-on user's own password (also when the server asked for a change at log-on).
    void changeOwnPassword(const std::string& password);
    // An administrator sets another user's password; this also unlocks the account.
    void setPassword(const std::string& userName, const std::string& password);
    // A new group when `originalCode` is empty.
    void saveGroup(const ServerMessages::GroupSaveRequest& group);
    // Deletes the group with all its users; returns how many users went.
    std::uint32_t deleteGroup(const std::string& code);
    // Grants what is ticked now and was not before, takes away what was and is not: one transaction on the
    // server. Sends nothing and returns false when nothing changed.
    bool saveRights(ServerMessages::RightsKind kind, const std::string& owner,
                    const std::set<std::int64_t>& before, const std::set<std::int64_t>& after);
    // The unit's password and session policy (`sessionMinutes` is the session timer's limit).
    ServerMessages::PasswordPolicy policy();
    void savePolicy(const ServerMessages::PasswordPolicy& policy);

    static ServerMessages::RightsSaveRequest rightsChange(ServerMessages::RightsKind kind,
                                                          const std::string& owner,
                                                          const std::set<std::int64_t>& before,
                                                          const std::set<std::int64_t>& after);
    // The confirmation asked before a group is deleted; it warns when the group's users go too.
    static std::string groupDeleteQuestion(const std::string& code, bool hasUsers);

private:
    std::string call(WireOp op, const Bytes& payload);

    AppServerConnection& connection_;
};
