#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Every SQL text the program may send to the application server, and every table a client may write back.
// The catalogue is compiled into client and server from db/statements/*.sql; the server refuses any other text.
//
// File format: a statement starts with a line "-- @ <name>" and runs to the next such line; a line
// "-- @table <schema.table>" (optionally followed by "admin") allows RESOLVE on that table.
// Texts are compared after white space is folded (runs of blanks and line breaks become one blank).
class StatementCatalogue {
public:
    struct ResolvableTable {
        std::string name;    // schema-qualified, lower case
        bool adminOnly = false;
    };

    static const StatementCatalogue& instance();
    // Builds a catalogue from file texts (the program uses the embedded ones; tests their own).
    explicit StatementCatalogue(const std::vector<std::string_view>& files);

    bool contains(std::string_view sql) const;
    // nullptr when the table may not be written through RESOLVE.
    const ResolvableTable* resolvableTable(std::string_view qualifiedName) const;
    std::size_t size() const { return statements_.size(); }

    static std::string foldWhiteSpace(std::string_view sql);

private:
    std::set<std::string, std::less<>> statements_;
    std::vector<ResolvableTable> tables_;
};
