#pragma once
#include "sqlparameterscanner.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Every SQL text the program may send to the application server, each under a name, and every table a client
// may write back. The catalogue is compiled into client and server from db/statements/*.sql: the client sends
// a statement's name and its parameters, the server runs its own copy of the text and refuses unknown names.
//
// File format: a statement starts with a line "-- @name <Identifier>: <description>" and runs to the next
// "-- @" line; a line "-- @table <schema.table>" (optionally followed by "admin") allows RESOLVE on that
// table. Right after a statement's name, a line "-- @rid <id>[,<id>...]" and a line "-- @menu <method>[,...]"
// name the reports and the menu commands (methods of kveth.menud) that use it: a statement that reaches a
// report's figures carries at least one of them, and a user who is neither administrator nor developer may
// run it only with the right to one of them. Other comment lines before a statement's text are kept with it.
// A name must be a C++ identifier and unique.
class StatementCatalogue {
public:
    struct Statement {
        std::string name;
        std::string description;
        std::string text;                    // as written in the file, trimmed
        SqlParameterScanner::Result scanned; // the text with $n, for libpq
        // A SELECT that calls only the built-in functions isPlainRead knows: it cannot leave temporary
        // objects or changed settings on its connection.
        bool plainRead = false;
        // The reports and menu commands whose right lets a user who is neither administrator nor developer
        // run it; both empty for a statement that reaches no report figures.
        std::vector<long long> reportIds;
        std::vector<std::string> menuCommands;

        bool isGuarded() const { return !reportIds.empty() || !menuCommands.empty(); }
    };
    struct ResolvableTable {
        std::string name; // schema-qualified, lower case
        bool adminOnly = false;
    };

    static const StatementCatalogue& instance();
    // Builds a catalogue from file texts (the program uses the embedded ones; tests their own). Raises
    // std::invalid_argument for a malformed header, a duplicate name or an empty statement.
    explicit StatementCatalogue(const std::vector<std::string_view>& files);

    // nullptr when no statement has that name (names are compared exactly).
    const Statement* find(std::string_view name) const;
    // The text of a statement that must exist; raises std::out_of_range otherwise.
    const std::string& text(std::string_view name) const;
    const std::vector<Statement>& statements() const { return statements_; }
    // nullptr when the table may not be written through RESOLVE.
    const ResolvableTable* resolvableTable(std::string_view qualifiedName) const;
    const std::vector<ResolvableTable>& resolvableTables() const { return tables_; }
    std::size_t size() const { return statements_.size(); }

    // The names of the program's statements that reach report figures (a report function, a report's
    // temporary table, the stored statement lines), as the catalogue build found them.
    static const std::vector<std::string_view>& reachingFigures();

    static std::string foldWhiteSpace(std::string_view sql);
    static bool isPlainRead(std::string_view sql);

private:
    std::vector<Statement> statements_;
    std::map<std::string, std::size_t, std::less<>> byName_;
    std::vector<ResolvableTable> tables_;
};
