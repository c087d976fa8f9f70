/*
 * Copies the unit, user and rights out of the data module, so later changes there do not reach a
 * session already taken.
 */
#include "reportsession.h"

#include "tthdmdf.h"

ReportSession ReportSession::FromDataModule() {
    TTHDMDF& dm = THDMDF();
    ReportSession session;
    session.unit2 = dm.M_MA_DV2;
    session.year = dm.M_Nam;
    session.userName = dm.M_UserName;
    session.userFullName = dm.M_HO_TEN;
    session.administrator = dm.M_UserAdmin;
    session.developer = dm.M_UserDev;
    session.ten1 = dm.M_TEN1;
    session.ten2 = dm.M_TEN2;
    // Unlike the copied fields, system variables are looked up at each call.
    session.sysvar = [](const QString& name) {
        QString value;
        THDMDF().GetSysvar(name, value);
        return value;
    };
    session.sysvarInt = [](const QString& name) {
        int value = 0;
        THDMDF().GetSysvar(name, value);
        return value;
    };
    return session;
}
