#pragma once
#include "bytes.h"
#include "datasetcodec.h"
#include "paramlist.h"
#include "resolverdelta.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The payloads of the application server's operations, shared by client and server. Data sets travel in the
// data-set codec; every decoder checks what it reads (DataError on anything malformed).
namespace ServerMessages {

inline constexpr const char* kQueryService = "KVE_QUERY";
inline constexpr const char* kQueryServiceVersion = "kbmMW_1.0";
inline constexpr std::uint32_t kProtocolVersion = 1;

struct Hello {
    std::string service = kQueryService;
    std::string version = kQueryServiceVersion;
    std::uint32_t protocol = kProtocolVersion;
};
Bytes encode(const Hello& m);
Hello decodeHello(std::string_view payload);

struct LogonRequest {
    std::string unit; // ma_dv2
    std::string userName;
    std::string password; // travels inside the TLS channel only; never stored or logged
};
Bytes encode(const LogonRequest& m);
LogonRequest decodeLogonRequest(std::string_view payload);

// What the session knows after a log-on. `token` lets further pooled connections join the same session.
struct SessionInfo {
    std::string token;
    std::string unit;
    std::string userName;
    std::string fullName; // ho_ten
    std::int64_t userId = 0;
    bool admin = false;
    bool dev = false;
    std::string superiorName; // ten_cq1 of the unit
    std::string unitName;     // ten_cq2
    bool mustChangePassword = false;
};
Bytes encode(const SessionInfo& m);
SessionInfo decodeSessionInfo(std::string_view payload);

// The most statements one MULTI_QUERY request may carry (the forms send at most 80).
inline constexpr std::uint32_t kMaxStatements = 1000;

// One statement of a QUERY or MULTI_QUERY request; `params` absent means the table had none.
struct Statement {
    std::string name; // of the statement catalogue; the server runs its own text
    std::optional<ParamList> params;
    std::int32_t flag = 0; // 0: opened, its rows come back; otherwise executed, nothing comes back
};
Bytes encode(const std::vector<Statement>& statements);
std::vector<Statement> decodeStatements(std::string_view payload);

// Reply of MULTI_QUERY (and QUERY, with one element): one data set per statement, or none when executed. The
// server writes it as it reads the rows (ResultStreamWriter); this reads a whole reply at once.
std::vector<std::optional<DataSetCodec::StoredSet>> decodeResults(std::string_view payload);

Bytes encode(const ResolverDelta& delta);
ResolverDelta decodeResolveRequest(std::string_view payload);
// Reply of RESOLVE: the inserted rows as the database stored them, in the delta's field order.
Bytes encodeStoredInserts(const std::vector<std::vector<Value>>& rows);
std::vector<std::vector<Value>> decodeStoredInserts(std::string_view payload);

std::string toString(const Bytes& bytes);

// User administration: users, groups, rights and the account policy of the session's own unit. The server
// takes the unit and the acting user from the session; no request can name either. Passwords travel inside
// the TLS channel only and are never sent back.
struct UserSaveRequest {
    std::string originalUserName; // empty: a new user
    std::string userName;
    std::string fullName; // ho_ten
    bool admin = false;   // useradmin
    std::string password; // empty: keep the stored one (a new user needs one)
};
Bytes encode(const UserSaveRequest& m);
UserSaveRequest decodeUserSaveRequest(std::string_view payload);

// Also the payload of USER_DELETE (user name) and GROUP_DELETE (group code).
struct NameRequest {
    std::string name;
};
Bytes encode(const NameRequest& m);
NameRequest decodeNameRequest(std::string_view payload);

// PASSWORD_CHANGE (the session's own password: `userName` is ignored) and PASSWORD_SET (an administrator's).
struct PasswordRequest {
    std::string userName;
    std::string password;
};
Bytes encode(const PasswordRequest& m);
PasswordRequest decodePasswordRequest(std::string_view payload);

struct GroupSaveRequest {
    std::string originalCode; // empty: a new group
    std::string code;         // ma_hieu
    std::string description;  // ten_hieu
    bool admin = false;       // isadmin
};
Bytes encode(const GroupSaveRequest& m);
GroupSaveRequest decodeGroupSaveRequest(std::string_view payload);

// Which rights table a change is for: umenu, ubaocao, ugmenu, ugbaocao.
enum class RightsKind : std::uint8_t { UserMenu = 1, UserReports = 2, GroupMenu = 3, GroupReports = 4 };

// The difference between the rights as they were read and as the tree was accepted: ids of menu items or
// reports to grant and to take away. The rows' captions and parents come from the menu and report catalogue.
struct RightsSaveRequest {
    RightsKind kind = RightsKind::UserMenu;
    std::string owner; // user name or group code
    std::vector<std::int64_t> granted;
    std::vector<std::int64_t> revoked;
};
Bytes encode(const RightsSaveRequest& m);
RightsSaveRequest decodeRightsSaveRequest(std::string_view payload);

// The unit's password and session policy (usercfg); zero means "no rule".
struct PasswordPolicy {
    std::int32_t maxWrongPasswords = 0;  // so_lanmk: the account locks after this many in a row
    std::int32_t maxPasswordAgeDays = 0; // thoi_gianmk: an older password must be changed at log-on
    std::int32_t minLength = 1;          // mk_len, 1 to 100
    bool needsUpperCase = false;         // mk_uc
    bool needsLowerCase = false;         // mk_lc
    bool needsDigit = false;             // mk_dg
    bool needsSpecial = false;           // mk_sc
    std::int32_t sessionMinutes = 0;     // apptimeout: maximum session length
};
Bytes encode(const PasswordPolicy& m);
PasswordPolicy decodePasswordPolicy(std::string_view payload);

// Reply of the user administration writes.
struct UserAdminResult {
    std::int64_t userId = 0;    // USER_SAVE: the saved user's id
    std::uint32_t inserted = 0; // RIGHTS_SAVE: rows granted
    std::uint32_t deleted = 0;  // RIGHTS_SAVE: rows taken away; GROUP_DELETE: users deleted with the group
};
Bytes encode(const UserAdminResult& m);
UserAdminResult decodeUserAdminResult(std::string_view payload);

} // namespace ServerMessages
