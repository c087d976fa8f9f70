#pragma once
#include "pgconnection.h"
#include "serversession.h"
#include "statementcatalogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a session may run of the statement catalogue, checked in one place for every statement of a request
// before any of it runs:
// - a statement that reaches report figures runs only for administrators and developers, or with the user's
//   right to one of the reports (kveth.ubaocao) or menu commands (kveth.umenu, or an item every user sees)
//   that the statement names;
// - every parameter that names a subordinate unit must name a unit of the session unit's catalogue of units
//   (kveth.dmdv, any year); an empty value (all units) passes.
// Refusals raise PgError with the reason in Vietnamese. One query for the rights and one for the units, at
// most, whatever the number of statements.
class StatementGuard {
public:
    // One statement of the request with the values it will be bound to, in the order of its $n.
    struct Bound {
        const StatementCatalogue::Statement* statement = nullptr;
        std::vector<std::optional<std::string>> values;
    };

    // True for the parameter names (any case) whose value is a subordinate unit's code.
    static bool namesSubordinate(std::string_view parameter);

    static void check(PgConnection& conn, const ServerSession& session, const std::vector<Bound>& request);

private:
    static void checkRights(PgConnection& conn, const ServerSession& session,
                            const std::vector<Bound>& request);
    static void checkSubordinates(PgConnection& conn, const ServerSession& session,
                                  const std::vector<Bound>& request);
};
