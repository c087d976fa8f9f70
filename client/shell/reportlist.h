#pragma once
#include <QString>

class TWzKbmMemTable;

// The reports a report chooser offers from kveth.baocao: every report in use of a group for administrators
// and developers, only those granted in kveth.ubaocao for other users. The unit and user travel as
// parameters, never inside the text, so any user name gives a valid statement.
class ReportList {
public:
    // Report groups of the menu commands.
    static constexpr int kCircular24 = 30;
    static constexpr int kCircular108Units = 40;
    static constexpr int kCircular108 = 50;
    static constexpr int kOtherReports = 60;

    // Gives `query` the statement and parameters of group `pid`; unitsReportsOnly keeps the units' reports
    // (`dv` 1 or 3).
    static void Prepare(TWzKbmMemTable& query, int pid, bool unitsReportsOnly, bool administrator,
                        const QString& unit, const QString& userName);
};
