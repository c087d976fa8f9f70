#pragma once
#include "value.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class TWzKbmMemTable;

// What a launcher or editor knows when it runs a statement: the report code, quarter, unit and second code
// (fee item or funding source), and further named values of the statement at hand.
struct StatementChoice {
    std::string maBc;
    int quarter = 0;
    QString unit;
    QString second;
    std::vector<std::pair<std::string, Value>> values;
};

// Binds the parameters a statement names: pma_dv2 and pnam from the session, pqui, pma_dv, pma_dt and pma_bc
// from the choice, then the choice's further values by name. Any other parameter is null, and so is pma_dt
// when the choice has no second code.
void BindStatementParams(TWzKbmMemTable& query, const StatementChoice& choice);
// The same without a second code; ptinh_sl as given.
void BindStatementParams(TWzKbmMemTable& query, const std::string& maBc, int quarter, const QString& unit,
                         const Value& tinhSl = Value());
