#pragma once
#include <string_view>

class TWzKbmMemTable;

// Gives a query the text of a catalogue statement by its name (SQL and parameters); raises DataError for a
// name the catalogue does not hold.
void UseStatement(TWzKbmMemTable& query, std::string_view name);
