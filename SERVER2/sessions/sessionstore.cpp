/*
 * Writes, restores and deletes the rows that stand for sessions, keyed by the hash of the token.
 * save(), purge() and gone() work on the caller's connection and resume() on one from the pool,
 * while touch(), remove() and retry() share own_ under connectionMutex_. An end that could not be
 * deleted waits in pending_ for retry(); its separate mutex lets ends be queued while a statement
 * runs. Times cross between the database's clock and ServerSession::Clock only as spans in
 * seconds, so the two clocks need not agree.
 */
#include "sessionstore.h"

#include "serverlog.h"

namespace {

// The store's own connection gives up on a statement the database does not finish soon: its writes are
// single rows.
constexpr const char* kOwnStatementTimeout = " -c statement_timeout=10000";

constexpr std::chrono::milliseconds kResumePoolWait{3000};

std::string seconds(std::chrono::seconds value) {
    return std::to_string(value.count());
}

// Hex digests as one PostgreSQL array literal.
std::string hashArray(const std::vector<std::string>& hashes) {
    // Nothing is quoted, which suits hex digits but not arbitrary text. Two hashes ab and cd give
    // {ab,cd}, and no hashes give {}. A size above 1 means that an element already follows the
    // brace.
    std::string text = "{";
    for (const auto& hash : hashes)
        text += (text.size() > 1 ? "," : "") + hash;
    return text + "}";
}

// Whose password has expired under the unit's policy, for `s` a kveth.phienlv row.
constexpr const char* kPasswordExpired =
    "EXISTS (SELECT 1 FROM kveth.users u JOIN kveth.usercfg c ON c.ma_dv2 = u.ma_dv2 "
    "WHERE u.ma_dv2 = s.ma_dv2 AND u.username = s.username AND coalesce(c.thoi_gianmk, 0) > 0 "
    "AND u.ngay_doimk + make_interval(days => c.thoi_gianmk) <= now())";

} // namespace

SessionStore::SessionStore(PgConnectionPool& pool, std::string conninfo, std::string sessionOptions,
                           std::chrono::seconds idleTimeout)
    : pool_(pool), conninfo_(std::move(conninfo)), sessionOptions_(std::move(sessionOptions)),
      idleTimeout_(idleTimeout) {}

void SessionStore::save(PgConnection& conn, const ServerMessages::SessionInfo& info,
                        ServerSession::Clock::time_point expiresAt) {
    // Without a limit this stays null, and so does het_han, because now() plus a null interval is
    // null in SQL. Otherwise the seconds left are sent, cut to whole ones: an end 90.7 seconds
    // away goes as 90.
    std::optional<std::string> limit;
    if (expiresAt != ServerSession::Clock::time_point{})
        limit = seconds(
            std::chrono::duration_cast<std::chrono::seconds>(expiresAt - ServerSession::Clock::now()));
    conn.execOne("INSERT INTO kveth.phienlv (token_hash, ma_dv2, username, het_han, doi_mk) "
                 "VALUES ($1, $2, $3, now() + make_interval(secs => $4::integer), $5)",
                 {ServerSession::hashOf(info.token), info.unit, info.userName, limit,
                  info.mustChangePassword ? "t" : "f"});
}

std::optional<SessionStore::Resumed> SessionStore::resume(const std::string& token) const {
    auto conn = pool_.acquire(kResumePoolWait);
    conn.MarkClean();
    const std::string hash = ServerSession::hashOf(token);
    // The inner joins make a session whose user or unit row is gone look like an unknown token. An
    // expired password does not count while doi_mk is set, so a session already held to a password
    // change is not ended by it.
    auto row = conn->execOne(
        std::string(
            "SELECT s.ma_dv2, s.username, u.ho_ten, u.useradmin, u.dev, u.userid, d.ten_cq1, d.ten_cq2, "
            "s.doi_mk, "
            "extract(epoch FROM s.het_han - now())::bigint, extract(epoch FROM now() - s.lan_cuoi)::bigint, "
            "coalesce(u.khoa, false) OR (NOT s.doi_mk AND ") +
            kPasswordExpired +
            ") "
            "FROM kveth.phienlv s JOIN kveth.users u ON u.ma_dv2 = s.ma_dv2 AND u.username = s.username "
            "JOIN public.dmdv d ON d.ma_dv2 = s.ma_dv2 WHERE s.token_hash = $1",
        {hash});
    if (row.rows() == 0)
        return std::nullopt;
    // A null het_han is no limit. The cast to bigint rounds, so a limit less than half a second
    // away reads as 0 and counts as passed.
    const bool limitPassed = !row.isNull(0, 9) && std::stoll(row.value(0, 9)) <= 0;
    const auto idle = std::chrono::seconds(std::stoll(row.value(0, 10)));
    // Column 11 is true for a locked user or an expired password. Idle time equal to the timeout
    // is already too long: with a timeout of 1800 seconds, a session idle for 1800 is over.
    if (limitPassed || idle >= idleTimeout_ || row.value(0, 11) == "t") {
        conn->execOne("DELETE FROM kveth.phienlv WHERE token_hash = $1", {hash});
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
    // The idle span is carried over to this process's clock: 120 seconds idle give a last request
    // two minutes before now. Resuming does not itself count as a request.
    r.lastRequest = now - idle;
    return r;
}

// `work` may run twice, so it must be fit to repeat. An error on a connection that still lives is
// raised at once, as is a failure to open the very first one, when own_ is still null.
void SessionStore::onOwnConnection(const std::function<void(PgConnection&)>& work) {
    std::lock_guard lock(connectionMutex_);
    for (int attempt = 1;; ++attempt) {
        try {
            if (!own_ || PgConnectionPool::isConnectionLost(*own_))
                own_ = std::make_unique<PgConnection>(conninfo_, sessionOptions_ + kOwnStatementTimeout);
            work(*own_);
            return;
        } catch (const PgError&) {
            // A database that restarted left the connection dead: once more on a new one.
            if (attempt == 2 || !own_ || !PgConnectionPool::isConnectionLost(*own_))
                throw;
        }
    }
}

// storedAt moves before the UPDATE is sent, so after a failed write the following requests do not
// all try again; the next try comes after kTouchInterval or with `now`. A record 40 seconds old is
// left alone, one 60 seconds old is renewed.
void SessionStore::touch(const ServerSession& session, bool now) {
    const auto at = ServerSession::Clock::now().time_since_epoch().count();
    auto last = session.storedAt.load();
    const bool due =
        now ||
        at - last >= std::chrono::duration_cast<ServerSession::Clock::duration>(kTouchInterval).count();
    // One request of the session writes, not every one that arrives at once.
    if (!due || !session.storedAt.compare_exchange_strong(last, at))
        return;
    try {
        // An UPDATE and not an upsert: a session whose row has gone matches nothing and is not
        // brought back.
        onOwnConnection([&](PgConnection& conn) {
            conn.execOne("UPDATE kveth.phienlv SET lan_cuoi = now(), doi_mk = $2 WHERE token_hash = $1",
                         {session.tokenHash, session.passwordChangeDue ? "t" : "f"});
        });
    } catch (const PgError& e) {
        WriteServerLog(std::string("Không ghi được lần làm việc của phiên: ") + e.what());
    }
}

// A hash without a row is no error, so a batch may be sent again after a failure that left its
// outcome unknown.
void SessionStore::removeAll(const std::vector<std::string>& hashes) {
    onOwnConnection([&](PgConnection& conn) {
        conn.execOne("DELETE FROM kveth.phienlv WHERE token_hash = ANY ($1::text[])", {hashArray(hashes)});
    });
}

bool SessionStore::remove(const std::string& token) {
    const std::string hash = ServerSession::hashOf(token);
    try {
        removeAll({hash});
        return true;
    } catch (const PgError& e) {
        WriteServerLog(std::string("Chưa ghi được việc kết thúc phiên làm việc, sẽ ghi lại sau: ") +
                       e.what());
        std::lock_guard lock(pendingMutex_);
        pending_.push_back(hash);
        return false;
    }
}

void SessionStore::retry() {
    std::vector<std::string> hashes;
    {
        std::lock_guard lock(pendingMutex_);
        // Taken out by a swap so that the database is called without pendingMutex_ and remove()
        // can queue further ends meanwhile. If the call fails, this batch is put back behind them.
        hashes.swap(pending_);
    }
    if (hashes.empty())
        return;
    try {
        removeAll(hashes);
        WriteServerLog("Đã ghi việc kết thúc của " + std::to_string(hashes.size()) + " phiên làm việc");
    } catch (const PgError&) {
        std::lock_guard lock(pendingMutex_);
        pending_.insert(pending_.end(), hashes.begin(), hashes.end());
    }
}

void SessionStore::purge(PgConnection& conn) const {
    // A null het_han makes its comparison null, which does not match, so a session without a limit
    // goes only by idle time or an expired password. A locked user is not looked for here;
    // resume() checks that.
    conn.execOne(std::string("DELETE FROM kveth.phienlv s WHERE s.lan_cuoi < now() - make_interval(secs => "
                             "$1::integer) OR s.het_han < now() OR (NOT s.doi_mk AND ") +
                     kPasswordExpired + ")",
                 {seconds(idleTimeout_)});
}

std::vector<std::string> SessionStore::gone(PgConnection& conn, const std::vector<std::string>& hashes) {
    std::vector<std::string> missing;
    if (hashes.empty())
        return missing;
    // unnest() turns the array into rows, so one statement tests the whole list: of a and b, with
    // a row for b only, it returns a.
    auto rows = conn.execOne("SELECT h FROM unnest($1::text[]) h "
                             "WHERE NOT EXISTS (SELECT 1 FROM kveth.phienlv s WHERE s.token_hash = h)",
                             {hashArray(hashes)});
    for (int i = 0; i < rows.rows(); ++i)
        missing.push_back(rows.value(i, 0));
    return missing;
}

void SessionStore::close() {
    // Waits for a write in progress. A later touch(), remove() or retry() with work to do would
    // open the connection again, so this belongs after the last of them.
    std::lock_guard lock(connectionMutex_);
    own_.reset();
}
