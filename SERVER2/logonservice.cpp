/*
 * Decides whether a log-on may proceed and builds the session from what the database says. The
 * throttles are asked before any query, then come the unit, the user, the lock flag and the
 * password. The steps up to the password check share one failure path that counts, logs and
 * throws, so the code after a check may rely on it having passed. The database functions keep
 * their own record of failures and successes beside the in-memory throttles.
 */
#include "logonservice.h"

#include "dailylog.h"
#include "passwordhasher.h"
#include "serverlog.h"
#include "useradminpolicy.h"

ServerMessages::SessionInfo LogonService::logon(PgConnection& conn,
                                                const ServerMessages::LogonRequest& request,
                                                const std::string& peerAddress) const {
    const std::string address = LogonThrottle::hostOf(peerAddress);
    const std::string account = request.unit + "/" + request.userName;
    if (byAddress_.isRefused(address) || byAccount_.isRefused(account))
        throw LogonError(kThrottledMessage);
    // Does not return: it counts the failure against both keys before throwing, so a wrong unit or
    // user name costs as much as a wrong password.
    auto fail = [&](const std::string& message) {
        byAddress_.recordFailure(address);
        byAccount_.recordFailure(account);
        WriteServerLog("Đăng nhập không thành công: " + request.unit + "/" + request.userName + " từ " +
                       peerAddress);
        throw LogonError(message);
    };

    // A blank code names no unit: deposits addressed to no unit carry it.
    auto unit = conn.execOne(
        "SELECT ten_cq1, ten_cq2 FROM public.dmdv WHERE ma_dv2 = $1 AND btrim(ma_dv2) <> ''", {request.unit});
    if (unit.rows() == 0)
        fail("Đơn vị " + request.unit + " không có");
    // A password's age is unknown until its first log-on under this server, which starts the count.
    auto user = conn.execOne(
        "SELECT u.ho_ten, u.useradmin, u.dev, u.userid, u.hmd5, u.pwhash, coalesce(u.khoa, false), "
        "coalesce(c.thoi_gianmk, 0) > 0 AND u.ngay_doimk + make_interval(days => c.thoi_gianmk) <= now() "
        "FROM kveth.users u LEFT JOIN kveth.usercfg c ON c.ma_dv2 = u.ma_dv2 "
        "WHERE u.ma_dv2 = $1 AND u.username = $2",
        {request.unit, request.userName});
    if (user.rows() == 0)
        fail("Người sử  dụng " + request.userName + " không có");
    if (user.value(0, 6) == "t")
        fail(kLockedMessage);

    std::string password = UserAdminPolicy::trimmed(request.password);
    std::string pwhash = user.value(0, 5);
    // A NULL pwhash also reads as an empty string, so both mean that the account still has its MD5
    // value.
    bool legacy = pwhash.empty();
    bool ok = legacy ? PasswordHasher::verifyLegacyMd5(user.value(0, 4), password)
                     : PasswordHasher::verify(pwhash, password);
    if (!ok) {
        // The function must run before fail() throws; its answer tells whether the account is now
        // locked and so picks the message.
        bool locked =
            conn.scalar("SELECT kveth.plogon_failed($1, $2)", {request.unit, request.userName}) == "t";
        fail(locked ? kLockedMessage : "Mật khẩu không đúng");
    }
    // The legacy MD5 value served once; from now on only the salted hash is kept.
    std::optional<std::string> upgrade;
    if (legacy)
        upgrade = PasswordHasher::hash(password);
    conn.execOne("SELECT kveth.plogon_succeeded($1, $2, $3)", {request.unit, request.userName, upgrade});
    // The address keeps its count, so one good log-on does not wipe out failures on other accounts
    // from there.
    byAccount_.recordSuccess(account);

    ServerMessages::SessionInfo info;
    info.unit = request.unit;
    info.userName = request.userName;
    info.fullName = user.value(0, 0);
    info.admin = user.value(0, 1) == "1";
    info.dev = user.value(0, 2) == "1";
    info.userId = user.isNull(0, 3) ? 0 : std::stoll(user.value(0, 3));
    info.superiorName = unit.value(0, 0);
    info.unitName = unit.value(0, 1);
    // Read before plogon_succeeded ran. A NULL change date makes the comparison NULL, which reads
    // as an empty string and so gives false.
    info.mustChangePassword = user.value(0, 7) == "t";
    return info;
}
