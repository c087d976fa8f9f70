/*
 * Chooses the query that lists a parent's active reports and binds its parameters, leaving the
 * caller to run it.
 */
#include "reportlist.h"

#include "twzkbmmemtable.h"

namespace {

constexpr const char* kAll = "SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1 ORDER BY rid";
constexpr const char* kAllOfUnits =
    "SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1 and (dv=1 or dv=3) ORDER BY rid";
// The exists clause keeps only reports granted to this user within this unit, without repeating a
// report that has several matching grants.
constexpr const char* kGranted = "SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1\n"
                                 " and exists (select 1 from kveth.ubaocao where ma_dv2=:pma_dv2\n"
                                 "                 and username=:pusername and ubaocao.rid=baocao.rid)\n"
                                 " ORDER BY rid";
constexpr const char* kGrantedOfUnits =
    "SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1  and (dv=1 or dv=3)\n"
    " and exists (select 1 from kveth.ubaocao where ma_dv2=:pma_dv2\n"
    "                 and username=:pusername and ubaocao.rid=baocao.rid)\n"
    " ORDER BY rid";

} // namespace

void ReportList::Prepare(TWzKbmMemTable& query, int pid, bool unitsReportsOnly, bool administrator,
                         const QString& unit, const QString& userName) {
    // Administrators skip the grant check, so their statements have no unit or user parameter to
    // bind.
    if (administrator) {
        query.SetSQL(unitsReportsOnly ? kAllOfUnits : kAll);
    } else {
        query.SetSQL(unitsReportsOnly ? kGrantedOfUnits : kGranted);
        query.ParamByName("pma_dv2").setValue(unit.toStdString());
        query.ParamByName("pusername").setValue(userName.toStdString());
    }
    // All four statements contain :ppid. It is bound last because the SQL must be set before its
    // parameters are looked up.
    query.ParamByName("ppid").setValue(pid);
}
