/*
 * Picks one of four statements from the two flags and then binds the parameters that go with it.
 */
#include "reportlist.h"

#include "statements.h"
#include "twzkbmmemtable.h"

void ReportList::Prepare(TWzKbmMemTable& query, int pid, bool unitsReportsOnly, bool administrator,
                         const QString& unit, const QString& userName) {
    if (administrator) {
        query.SetStatement(unitsReportsOnly ? Statements::qReportsAllOfUnits : Statements::qReportsAll);
    } else {
        query.SetStatement(unitsReportsOnly ? Statements::qReportsGrantedOfUnits
                                            : Statements::qReportsGranted);
        // Bound in this branch alone: the administrator statements are given just the group, the
        // granted ones also unit and user.
        query.ParamByName("pma_dv2").setValue(unit.toStdString());
        query.ParamByName("pusername").setValue(userName.toStdString());
    }
    query.ParamByName("ppid").setValue(pid);
}
