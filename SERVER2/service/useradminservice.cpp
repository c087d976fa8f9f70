/*
 * Carries out account administration by calling database functions, with the unit and user name of
 * the session as the acting identity, never names sent by the client. registerOperations() wraps
 * each operation in a handler that takes a pooled connection, decodes the payload, calls one of
 * the static methods and encodes its result; after a write it also logs the change and settles the
 * unit's sessions. The methods keep no state of their own. Plain passwords are trimmed by the
 * callers of acceptedHash(), which checks and hashes them, so only hashes go into the SQL calls.
 */
#include "useradminservice.h"

#include "applicationserver.h"
#include "dailylog.h"
#include "passwordhasher.h"
#include "serverlog.h"
#include "useradminpolicy.h"

using namespace ServerMessages;

namespace {

using Params = std::vector<std::optional<std::string>>;

// The unit's rules apply to every new password, whoever sets it.
std::string acceptedHash(PgConnection& conn, const std::string& unit, const std::string& password) {
    // violation() gives an empty text when the password is acceptable. The check has to happen
    // here, on the plain text, since nothing about length or characters can be read from a hash.
    // Expects a password already trimmed.
    auto message = UserAdminPolicy::violation(UserAdminPolicy::load(conn, unit), password);
    if (!message.empty())
        throw PgError(message);
    return PasswordHasher::hash(password);
}

std::optional<std::string> nullIfEmpty(const std::string& text) {
    // An empty original name or code travels as SQL NULL, which lets the database function tell
    // "no earlier name" from a name.
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string flag(bool value) {
    // Used for the `admin` argument of puser_save and pgroup_save; ppolicy_save is given "true"
    // and "false" instead.
    return value ? "1" : "0";
}

// Builds a PostgreSQL array literal: 7 and 12 give "{7,12}", an empty list gives "{}". Integers
// need no quoting inside it.
std::string idArray(const std::vector<std::int64_t>& ids) {
    std::string text = "{";
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i ? "," : "") + std::to_string(ids[i]);
    return text + "}";
}

const char* rightsTable(RightsKind kind) {
    // The table name comes from this fixed list and never from the request's text. There is no
    // default branch, so a compiler can warn about a kind left out; a value outside the
    // enumeration falls through to the throw.
    switch (kind) {
    case RightsKind::UserMenu:
        return "umenu";
    case RightsKind::UserReports:
        return "ubaocao";
    case RightsKind::GroupMenu:
        return "ugmenu";
    case RightsKind::GroupReports:
        return "ugbaocao";
    }
    throw PgError("Loại quyền không hợp lệ");
}

} // namespace

UserAdminResult UserAdminService::saveUser(PgConnection& conn, const ServerSession& session,
                                           const UserSaveRequest& request) {
    // Trimmed before the test for empty, so a password of blanks counts as none given. `hash` then
    // stays unset and goes to the database as NULL, and the policy is not consulted.
    std::string password = UserAdminPolicy::trimmed(request.password);
    std::optional<std::string> hash;
    if (!password.empty())
        hash = acceptedHash(conn, session.info.unit, password);
    UserAdminResult result;
    // The dereference relies on puser_save returning an id whenever it does not raise. The session
    // is identified by its token's hash; the token itself is not sent.
    result.userId = std::stoll(
        *conn.scalar("SELECT kveth.puser_save($1, $2, $3, $4, $5, $6, $7, $8)",
                     {session.info.unit, session.info.userName, nullIfEmpty(request.originalUserName),
                      request.userName, request.fullName, flag(request.admin), hash, session.tokenHash}));
    return result;
}

void UserAdminService::deleteUser(PgConnection& conn, const ServerSession& session,
                                  const std::string& userName) {
    // The name is looked up within the session's own unit, so a request cannot point at a user of
    // another unit.
    conn.execOne("SELECT kveth.puser_delete($1, $2, $3)",
                 {session.info.unit, session.info.userName, userName});
}

void UserAdminService::changeOwnPassword(PgConnection& conn, const ServerSession& session,
                                         const std::string& password) {
    std::string trimmed = UserAdminPolicy::trimmed(password);
    // Empty when there is no such user or no stored hash; the comparison below is then skipped.
    // The typed password is checked with verify() against the stored hash. Since it is trimmed
    // first, the current password with a blank added is still refused. An empty one is left to the
    // policy check in setPassword().
    auto current = conn.scalar("SELECT pwhash FROM kveth.users WHERE ma_dv2 = $1 AND username = $2",
                               {session.info.unit, session.info.userName});
    // A password that must change is not changed by typing it again.
    if (current && !trimmed.empty() && PasswordHasher::verify(*current, trimmed))
        throw PgError("Mật khẩu mới phải khác mật khẩu đang dùng");
    // The session's user is both the acting and the target user here. Going through setPassword()
    // applies the unit's policy to this change too.
    setPassword(conn, session, {session.info.userName, trimmed});
}

void UserAdminService::setPassword(PgConnection& conn, const ServerSession& session,
                                   const PasswordRequest& request) {
    // Unlike changeOwnPassword(), this makes no comparison with the password in use; only the
    // policy is checked.
    std::string hash = acceptedHash(conn, session.info.unit, UserAdminPolicy::trimmed(request.password));
    // The second argument is who acts, the third whose password changes. Both are plain text, so
    // swapping them would go unnoticed by the compiler.
    conn.execOne("SELECT kveth.puser_setpass($1, $2, $3, $4, $5)",
                 {session.info.unit, session.info.userName, request.userName, hash, session.tokenHash});
}

void UserAdminService::saveGroup(PgConnection& conn, const ServerSession& session,
                                 const GroupSaveRequest& request) {
    conn.execOne("SELECT kveth.pgroup_save($1, $2, $3, $4, $5, $6)",
                 {session.info.unit, session.info.userName, nullIfEmpty(request.originalCode), request.code,
                  request.description, flag(request.admin)});
}

UserAdminResult UserAdminService::deleteGroup(PgConnection& conn, const ServerSession& session,
                                              const std::string& code) {
    UserAdminResult result;
    // The function returns a count as text, converted here; the dereference relies on its never
    // being NULL.
    result.deleted = static_cast<std::uint32_t>(std::stoul(*conn.scalar(
        "SELECT kveth.pgroup_delete($1, $2, $3)", {session.info.unit, session.info.userName, code})));
    return result;
}

UserAdminResult UserAdminService::saveRights(PgConnection& conn, const ServerSession& session,
                                             const RightsSaveRequest& request) {
    UserAdminResult result;
    // With nothing to change the database is not called at all, so its check of the acting user's
    // rights does not run either.
    if (request.granted.empty() && request.revoked.empty())
        return result;
    // Grants and revocations go in one call, so they take effect or fail together. Granting 3 and
    // 5 while revoking 9 sends "{3,5}" and "{9}".
    auto r = conn.execOne("SELECT pinserted, pdeleted FROM kveth.prights_save($1, $2, $3, $4, $5, $6)",
                          {session.info.unit, session.info.userName, rightsTable(request.kind), request.owner,
                           idArray(request.granted), idArray(request.revoked)});
    // Columns are read by position: 0 is pinserted and 1 is pdeleted, in the order of the SELECT
    // list above.
    result.inserted = static_cast<std::uint32_t>(std::stoul(r.value(0, 0)));
    result.deleted = static_cast<std::uint32_t>(std::stoul(r.value(0, 1)));
    return result;
}

void UserAdminService::savePolicy(PgConnection& conn, const ServerSession& session,
                                  const PasswordPolicy& policy) {
    // Ten values bound by position and all sent as text, so their order must follow the function's
    // parameters: $3 is the number of wrong passwords, $4 the age in days, $5 the length, $6 to $9
    // the character rules, $10 the session minutes.
    conn.execOne("SELECT kveth.ppolicy_save($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                 {session.info.unit, session.info.userName, std::to_string(policy.maxWrongPasswords),
                  std::to_string(policy.maxPasswordAgeDays), std::to_string(policy.minLength),
                  policy.needsUpperCase ? "true" : "false", policy.needsLowerCase ? "true" : "false",
                  policy.needsDigit ? "true" : "false", policy.needsSpecial ? "true" : "false",
                  std::to_string(policy.sessionMinutes)});
}

bool UserAdminService::needsFirstAdministrator(PgConnection& conn) {
    // Looks at users of all units and stops at the first row found; one user anywhere makes this
    // false.
    return !conn.scalar("SELECT 1 FROM kveth.users LIMIT 1").has_value();
}

std::int64_t UserAdminService::createFirstAdministrator(PgConnection& conn, const std::string& unit,
                                                        const std::string& userName,
                                                        const std::string& fullName,
                                                        const std::string& password) {
    // The unit comes as a parameter because no session can supply it; for the same reason no
    // acting user or token hash is passed below.
    const std::string hash = acceptedHash(conn, unit, UserAdminPolicy::trimmed(password));
    return std::stoll(
        *conn.scalar("SELECT kveth.puser_firstadmin($1, $2, $3, $4)", {unit, userName, fullName, hash}));
}

void UserAdminService::registerOperations(ApplicationServer& server) {
    using Handler = std::function<std::string(PgConnection&, const ServerSession&, const std::string&)>;
    // Each write leaves a line in the daily log: who changed the unit's accounts, and how. The sessions it
    // ended (a user deleted or renamed, a password set, a policy that expired passwords) end here before the
    // answer; the other servers of the database hear of them by themselves.
    auto add = [&server](WireOp op, bool logged, Handler handler) {
        // The handler keeps a reference to the server but is stored in that server's own map, so
        // it does not outlive it. `handler` is copied because the one passed to `add` is gone
        // after the call.
        server.addOperation(
            op, [&server, op, logged, handler](const ServerSession& session, const std::string& payload) {
                // One connection serves both the change and the settling after it, so a request
                // never holds one while waiting for a second.
                auto conn = server.pool().acquire(ApplicationServer::kQueryPoolWait);
                std::string reply = handler(*conn, session, payload);
                // A handler that raises skips this block, so a refused change is neither logged as
                // made nor followed by settling.
                if (logged) {
                    WriteServerLog(wireOpName(op) + " " + session.info.unit + "/" + session.info.userName);
                    server.settleSessions(*conn, session.info.unit);
                }
                return reply;
            });
    };
    add(WireOp::UserSave, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        return toString(encode(saveUser(c, s, decodeUserSaveRequest(p))));
    });
    add(WireOp::UserDelete, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        // The decoded request contributes only the name; unit and acting user come from the
        // session.
        deleteUser(c, s, decodeNameRequest(p).name);
        return std::string();
    });
    add(WireOp::PasswordChange, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        // Only the password is taken from the request. A user name sent along is ignored, so this
        // operation cannot reach another user's account.
        changeOwnPassword(c, s, decodePasswordRequest(p).password);
        return std::string();
    });
    add(WireOp::PasswordSet, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        // Here the whole request is passed on, including the name of the user whose password is
        // set.
        setPassword(c, s, decodePasswordRequest(p));
        return std::string();
    });
    add(WireOp::GroupSave, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        saveGroup(c, s, decodeGroupSaveRequest(p));
        return std::string();
    });
    add(WireOp::GroupDelete, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        // Uses the same request form as UserDelete, with the group's code in `name`.
        return toString(encode(deleteGroup(c, s, decodeNameRequest(p).name)));
    });
    add(WireOp::RightsSave, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        return toString(encode(saveRights(c, s, decodeRightsSaveRequest(p))));
    });
    add(WireOp::PolicySave, true, [](PgConnection& c, const ServerSession& s, const std::string& p) {
        savePolicy(c, s, decodePasswordPolicy(p));
        return std::string();
    });
    // A read, so it is not logged and settles no sessions. The payload is ignored: the unit is
    // always the session's own.
    add(WireOp::PolicyGet, false, [](PgConnection& c, const ServerSession& s, const std::string&) {
        return toString(encode(UserAdminPolicy::load(c, s.info.unit)));
    });
}
