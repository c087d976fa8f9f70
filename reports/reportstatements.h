#pragma once
#include <string>

class TWzKbmMemTable;

// The statements of the report forms by name: from the program's statement catalogue, or, while their
// server functions are not in the database yet, from the report statements waiting beside it. Raises
// std::out_of_range for a name neither holds.
namespace ReportStatements {
const std::string& Text(const std::string& name);
bool Exists(const std::string& name);
// Gives the memory table the named statement (its name, text and parameters).
void Assign(TWzKbmMemTable& table, const std::string& name);
} // namespace ReportStatements
