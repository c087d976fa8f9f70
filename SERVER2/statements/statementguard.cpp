/*
 * Admits or refuses a whole request before its statements run, raising PgError with code 42501 on
 * refusal. Report and menu rights are checked first, then the units named in the bound values.
 * Each half gathers what all the statements need into sets, asks the database once and skips the
 * query when the sets are empty. Nothing is kept between calls, so the values must already be
 * bound when check is called.
 */
#include "statementguard.h"

#include "fielddef.h"

#include <algorithm>
#include <set>

namespace {

// A set of texts as one PostgreSQL array literal ("{"a","b"}"), for one parameter.
template <typename Items> std::string arrayLiteral(const Items& items) {
    std::string text = "{";
    for (const auto& item : items) {
        // The opening brace is the first character, so a size above 1 means an element is already
        // in. An empty set gives {}, which = ANY matches with nothing.
        if (text.size() > 1)
            text += ',';
        appendArrayElement(text, item);
    }
    return text + "}";
}

} // namespace

bool StatementGuard::namesSubordinate(std::string_view parameter) {
    return sameFieldName(parameter, "pma_dv");
}

void StatementGuard::check(PgConnection& conn, const ServerSession& session,
                           const std::vector<Bound>& request) {
    checkRights(conn, session, request);
    checkSubordinates(conn, session, request);
}

void StatementGuard::checkRights(PgConnection& conn, const ServerSession& session,
                                 const std::vector<Bound>& request) {
    // This exempts an administrator from the rights only: check still holds him to his unit's
    // catalogue in checkSubordinates.
    if (session.isAdmin())
        return;
    std::set<std::string> reports, commands;
    for (const auto& b : request) {
        for (long long id : b.statement->reportIds)
            reports.insert(std::to_string(id));
        commands.insert(b.statement->menuCommands.begin(), b.statement->menuCommands.end());
    }
    if (reports.empty() && commands.empty())
        return;
    // The letter in front keeps the two kinds of right apart in one set: report 12 comes back as
    // r12, a menu command named 12 as m12.
    auto granted = conn.execOne(
        "SELECT 'r' || rid FROM kveth.ubaocao WHERE ma_dv2 = $1 AND username = $2 AND rid = ANY "
        "($3::bigint[]) "
        "UNION SELECT 'm' || m.method FROM kveth.menud m WHERE m.method = ANY ($4::text[]) "
        "AND (m.enabled = 1 OR m.baseright = 1 OR EXISTS (SELECT 1 FROM kveth.umenu u "
        "WHERE u.ma_dv2 = $1 AND u.username = $2 AND u.id = m.id))",
        {session.info.unit, session.info.userName, arrayLiteral(reports), arrayLiteral(commands)});
    std::set<std::string> held;
    for (int i = 0; i < granted.rows(); ++i)
        held.insert(granted.value(i, 0));
    // One right is enough for a statement, but every guarded statement needs its own: with r5
    // held, one naming reports 3 and 5 passes, while another naming only report 3 refuses the
    // whole request.
    for (const auto& b : request) {
        const auto& s = *b.statement;
        if (!s.isGuarded())
            continue;
        const bool admitted =
            std::any_of(s.reportIds.begin(), s.reportIds.end(),
                        [&](long long id) { return held.count("r" + std::to_string(id)); }) ||
            std::any_of(s.menuCommands.begin(), s.menuCommands.end(),
                        [&](const std::string& method) { return held.count("m" + method); });
        if (!admitted)
            throw PgError(s.menuCommands.empty() ? "Người sử dụng không có quyền xem báo cáo này"
                                                 : "Không có quyền sử dụng chức năng này",
                          "42501");
    }
}

void StatementGuard::checkSubordinates(PgConnection& conn, const ServerSession& session,
                                       const std::vector<Bound>& request) {
    std::set<std::string> units;
    for (const auto& b : request) {
        const auto& names = b.statement->scanned.names;
        // names[i] and values[i] belong to the same $n. A value left unset is skipped like an
        // empty one.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (namesSubordinate(names[i]) && b.values[i] && !b.values[i]->empty())
                units.insert(*b.values[i]);
    }
    if (units.empty())
        return;
    // min picks one unit to name in the message and is NULL when no unit is foreign, which is the
    // passing case.
    auto foreign = conn.scalar("SELECT min(u) FROM unnest($2::text[]) u WHERE NOT EXISTS "
                               "(SELECT 1 FROM kveth.dmdv d WHERE d.ma_dv2 = $1 AND d.ma_hieu = u)",
                               {session.info.unit, arrayLiteral(units)});
    if (foreign)
        throw PgError("Đơn vị " + *foreign + " không có trong danh mục đơn vị của đơn vị " +
                          session.info.unit,
                      "42501");
}
