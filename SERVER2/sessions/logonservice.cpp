#include "logonservice.h"

#include "passwordhasher.h"
#include "pgtransaction.h"
#include "serverlog.h"
#include "useradminpolicy.h"

namespace {

// What the log-on reads of the unit and the user before it checks the password.
struct Account {
    ServerMessages::SessionInfo info;
    std::string legacyMd5;
    std::string pwhash;
    bool locked = false;
    int sessionMinutes = 0;
};

} // namespace

ServerMessages::SessionInfo LogonService::logon(PgConnectionPool& pool,
                                                const ServerMessages::LogonRequest& request,
                                                const std::string& peerAddress, const Keep& keep) const {
    const std::string address = LogonThrottle::hostOf(peerAddress);
    // A line break cannot be part of a unit code or user name the server knows.
    const std::string user = address + '\n' + request.unit + '\n' + request.userName;
    if (byAddress_.isRefused(address) || byUser_.isRefused(user))
        throw LogonError(kThrottledMessage);
    const auto logFailure = [&] {
        WriteServerLog("Đăng nhập không thành công: " + request.unit + "/" + request.userName + " từ " +
                       peerAddress);
    };
    const auto unknown = [&](const std::string& message) {
        byAddress_.recordFailure(address);
        logFailure();
        throw LogonError(message);
    };
    const auto wrong = [&](const std::string& message, bool locked) {
        byUser_.recordFailure(user);
        logFailure();
        throw LogonError(message, locked);
    };

    Account account;
    {
        auto conn = pool.acquire(kPoolWait);
        conn.MarkClean();
        // A blank code names no unit: deposits addressed to no unit carry it.
        auto unit = conn->execOne(
            "SELECT ten_cq1, ten_cq2 FROM public.dmdv WHERE ma_dv2 = $1 AND btrim(ma_dv2) <> ''",
            {request.unit});
        if (unit.rows() == 0)
            unknown("Đơn vị " + request.unit + " không có");
        // A password's age is unknown until its first log-on under this server, which starts the count.
        auto row = conn->execOne(
            "SELECT u.ho_ten, u.useradmin, u.dev, u.userid, u.hmd5, u.pwhash, coalesce(u.khoa, false), "
            "coalesce(c.thoi_gianmk, 0) > 0 AND u.ngay_doimk + make_interval(days => c.thoi_gianmk) <= "
            "now(), "
            "coalesce(c.apptimeout, 0) "
            "FROM kveth.users u LEFT JOIN kveth.usercfg c ON c.ma_dv2 = u.ma_dv2 "
            "WHERE u.ma_dv2 = $1 AND u.username = $2",
            {request.unit, request.userName});
        if (row.rows() == 0)
            unknown("Người sử  dụng " + request.userName + " không có");
        auto& info = account.info;
        info.unit = request.unit;
        info.userName = request.userName;
        info.fullName = row.value(0, 0);
        info.admin = row.value(0, 1) == "1";
        info.dev = row.value(0, 2) == "1";
        info.userId = row.isNull(0, 3) ? 0 : std::stoll(row.value(0, 3));
        info.superiorName = unit.value(0, 0);
        info.unitName = unit.value(0, 1);
        info.mustChangePassword = row.value(0, 7) == "t";
        account.legacyMd5 = row.value(0, 4);
        account.pwhash = row.value(0, 5);
        account.locked = row.value(0, 6) == "t";
        account.sessionMinutes = std::stoi(row.value(0, 8));
    }
    if (account.locked)
        wrong(kLockedMessage, false);

    // The hash, its turn included, holds no database connection: a burst of log-ons leaves the pool to work.
    const std::string password = UserAdminPolicy::trimmed(request.password);
    const bool legacy = account.pwhash.empty();
    const bool ok = legacy ? PasswordHasher::verifyLegacyMd5(account.legacyMd5, password)
                           : PasswordHasher::verify(account.pwhash, password, queueWait_);
    // The legacy MD5 value serves once; from now on only the salted hash is kept.
    std::optional<std::string> upgrade;
    if (ok && legacy)
        upgrade = PasswordHasher::hash(password);

    auto conn = pool.acquire(kPoolWait);
    PgTransaction transaction(*conn);
    if (!ok) {
        const bool locked =
            conn->scalar("SELECT kveth.plogon_failed($1, $2)", {request.unit, request.userName}) == "t";
        transaction.commit();
        wrong(locked ? kLockedMessage : "Mật khẩu không đúng", locked);
    }
    // The user as he is now: a password set or a lock meanwhile wins over the check just made.
    const auto state =
        conn->scalar("SELECT kveth.plogon_succeeded($1, $2, $3, $4)",
                     {request.unit, request.userName, legacy ? account.legacyMd5 : account.pwhash, upgrade});
    if (state != "0")
        throw LogonError(state == "2" ? kLockedMessage : "Mật khẩu không đúng");
    keep(*conn, account.info, account.sessionMinutes);
    transaction.commit();
    byUser_.recordSuccess(user);
    byAddress_.relax(address);
    return account.info;
}
