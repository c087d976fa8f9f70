/*
 * Keeps sessions as database rows keyed by a hash of the token and rebuilds them from there.
 * save() writes on the caller's connection, while resume(), touch() and remove() each borrow one
 * from the pool for the length of the call. touch() and remove() log a PgError instead of raising
 * it, whereas save() and resume() let it through. Rows that are idle too long or past their limit
 * are dropped by the next save(), or by resume() when their token is presented.
 */
#include "sessionstore.h"

#include "hexdigest.h"
#include "serverlog.h"

namespace {

// The store's own writes wait little for a connection: a busy pool only delays them to the next purge.
constexpr std::chrono::milliseconds kPoolWait{1000};

std::string seconds(std::chrono::seconds value) {
    return std::to_string(value.count());
}

} // namespace

// The one place where the row's key is made: a change here would leave the rows already stored
// unreachable.
std::string SessionStore::hashOf(const std::string& token) {
    return digestHex(EVP_sha256(), token);
}

void SessionStore::save(PgConnection& conn, const ServerSession& session) const {
    const auto now = ServerSession::Clock::now();
    std::optional<std::string> limit;
    // The clock's epoch stands for no limit; `limit` then stays null, and het_han with it.
    if (session.expiresAt != ServerSession::Clock::time_point{})
        limit = seconds(std::chrono::duration_cast<std::chrono::seconds>(session.expiresAt - now));
    // Clears stale rows of every session, not just this one. A null het_han never matches its
    // comparison, so a session without a limit goes by idle time alone.
    conn.execOne("DELETE FROM kveth.phienlv WHERE lan_cuoi < now() - make_interval(secs => $1::integer) "
                 "OR het_han < now()",
                 {seconds(idleTimeout_)});
    conn.execOne("INSERT INTO kveth.phienlv (token_hash, ma_dv2, username, het_han, doi_mk) "
                 "VALUES ($1, $2, $3, now() + make_interval(secs => $4::integer), $5)",
                 {hashOf(session.info.token), session.info.unit, session.info.userName, limit,
                  session.passwordChangeDue ? "t" : "f"});
    // Starts the interval of touch() here, so requests in the first kTouchInterval write nothing
    // unless `now` is set.
    session.storedAt = now.time_since_epoch().count();
}

std::optional<SessionStore::Resumed> SessionStore::resume(const std::string& token) const {
    auto conn = pool_.acquire(kPoolWait);
    conn.MarkClean();
    // Name and rights come from the user's present row, so changes made since the log-on apply. A
    // deleted user or unit yields no row at all, because the joins are inner ones.
    auto row = conn->execOne(
        "SELECT s.ma_dv2, s.username, u.ho_ten, u.useradmin, u.dev, u.userid, d.ten_cq1, d.ten_cq2, "
        "s.doi_mk, "
        "extract(epoch FROM s.het_han - now())::bigint, extract(epoch FROM now() - s.lan_cuoi)::bigint, "
        "coalesce(u.khoa, false) "
        "FROM kveth.phienlv s JOIN kveth.users u ON u.ma_dv2 = s.ma_dv2 AND u.username = s.username "
        "JOIN public.dmdv d ON d.ma_dv2 = s.ma_dv2 WHERE s.token_hash = $1",
        {hashOf(token)});
    if (row.rows() == 0)
        return std::nullopt;
    // Column 9 is the seconds left: 120 means two minutes to go, 0 or less means over, and null
    // means no limit.
    const bool limitPassed = !row.isNull(0, 9) && std::stoll(row.value(0, 9)) <= 0;
    const auto idle = std::chrono::seconds(std::stoll(row.value(0, 10)));
    if (limitPassed || idle >= idleTimeout_ || row.value(0, 11) == "t") {
        conn->execOne("DELETE FROM kveth.phienlv WHERE token_hash = $1", {hashOf(token)});
        return std::nullopt;
    }
    const auto now = ServerSession::Clock::now();
    Resumed r;
    r.info.token = token;
    r.info.unit = row.value(0, 0);
    r.info.userName = row.value(0, 1);
    r.info.fullName = row.value(0, 2);
    r.info.admin = row.value(0, 3) == "1";
    r.info.dev = row.value(0, 4) == "1";
    r.info.userId = row.isNull(0, 5) ? 0 : std::stoll(row.value(0, 5));
    r.info.superiorName = row.value(0, 6);
    r.info.unitName = row.value(0, 7);
    r.passwordChangeDue = row.value(0, 8) == "t";
    r.info.mustChangePassword = r.passwordChangeDue;
    if (!row.isNull(0, 9))
        r.expiresAt = now + std::chrono::seconds(std::stoll(row.value(0, 9)));
    // Placed on this process's clock by going back from now, so the idle time from before the
    // resume still counts.
    r.lastRequest = now - idle;
    return r;
}

void SessionStore::touch(const ServerSession& session, bool now) const {
    const auto at = ServerSession::Clock::now().time_since_epoch().count();
    auto last = session.storedAt.load();
    // Both times are raw ticks of the clock, so the interval is converted to the same unit: with
    // nanosecond ticks, 60 seconds become 60,000,000,000.
    const bool due =
        now ||
        at - last >= std::chrono::duration_cast<ServerSession::Clock::duration>(kTouchInterval).count();
    // One request of the session writes, not every one that arrives at once.
    if (!due || !session.storedAt.compare_exchange_strong(last, at))
        return;
    try {
        auto conn = pool_.acquire(kPoolWait);
        conn.MarkClean();
        // Changes nothing when the row is gone, so a late request cannot bring back a session that
        // has ended.
        conn->execOne("UPDATE kveth.phienlv SET lan_cuoi = now(), doi_mk = $2 WHERE token_hash = $1",
                      {hashOf(session.info.token), session.passwordChangeDue ? "t" : "f"});
    } catch (const PgError& e) {
        WriteServerLog(std::string("Không ghi được lần làm việc của phiên: ") + e.what());
    }
}

void SessionStore::remove(const std::string& token) const {
    try {
        auto conn = pool_.acquire(kPoolWait);
        conn.MarkClean();
        // Removing a session twice is harmless, since a missing row is no error.
        conn->execOne("DELETE FROM kveth.phienlv WHERE token_hash = $1", {hashOf(token)});
    } catch (const PgError& e) {
        WriteServerLog(std::string("Không xóa được phiên đã kết thúc: ") + e.what());
    }
}
