#pragma once
#include "appserverconnection.h"
#include "statementcatalogue.h"
#include "statementname.h"

#include <string>
#include <vector>

// Gives `user` the rights that the named statements of `catalogue` ask for, as an administrator gives them in
// the program: the menu items that run the statements' "-- @menu" commands and, for a statement that names
// reports only, its "-- @rid" reports, saved through RIGHTS_SAVE. `admin` is logged on as an administrator of
// the user's unit, to a server whose catalogue holds qRightsMenuItems when any statement names a command.
// Rights the user holds already stay. Raises for a name the catalogue lacks and for a command no menu item
// runs.
void grantStatementRights(AppServerConnection& admin, const std::string& user,
                          const std::vector<StatementName>& statements,
                          const StatementCatalogue& catalogue = StatementCatalogue::instance());
