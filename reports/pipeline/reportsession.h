#pragma once
#include <QString>

#include <functional>

// What report forms read of the session: the working unit and year, the user and his rights, the unit
// names and the system variables. Taken from the data module by default; tests give their own.
struct ReportSession {
    QString unit2;
    int year = 0;
    QString userName;
    QString userFullName;
    bool administrator = false;
    bool developer = false;
    QString ten1;
    QString ten2;
    std::function<QString(const QString&)> sysvar; // "" when absent
    std::function<int(const QString&)> sysvarInt;  // 0 when absent or not a number

    static ReportSession FromDataModule();
};
