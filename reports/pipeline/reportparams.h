#pragma once
#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include "reportkind.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

// What a report form binds to its statement: the session's unit and year always; the quarter, block and
// unit of the boxes for per-unit variants (report variant below 10), with an empty box sent as NULL;
// and the form's own parameters. Only names the statement holds are bound, so one binder serves every
// statement a dispatch row may put into the form.
struct ReportBindInputs {
    QString unit2;
    int year = 0;
    int loaiBc = 0;
    int quarter = 0;
    QString block;
    QString unit;
    std::vector<std::pair<std::string, Value>> extra; // bound whatever the variant
};

void BindReportParams(TWzKbmMemTable& statement, const ReportBindInputs& inputs);

// The box value as a parameter: trimmed text, NULL when blank.
Value BoxValue(const QString& text);

// The check of a kind's unit (or account) box before a report runs: an empty box is refused for every user
// when the check binds everyone, else only for a user who is neither administrator nor developer while the
// box is enabled (consolidated variants disable it). Returns the message, empty when it passes.
QString UnitCheckMessage(const UnitCheck& check, const QString& code, bool administrator, bool developer,
                         bool boxEnabled);
