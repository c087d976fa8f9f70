/*
 * Fills a query's parameters by name from the session and the choice. Each parameter is assigned
 * on every call, so no value is left over from an earlier run.
 */
#include "statementparams.h"

#include "fielddef.h"
#include "tthdmdf.h"
#include "twzkbmmemtable.h"

void BindStatementParams(TWzKbmMemTable& query, const StatementChoice& choice) {
    TTHDMDF& dm = THDMDF();
    for (auto& p : query.Params()) {
        if (sameFieldName(p.name, "pma_dv2"))
            p.setValue(dm.M_MA_DV2.toStdString());
        else if (sameFieldName(p.name, "pnam"))
            p.setValue(dm.M_Nam);
        else if (sameFieldName(p.name, "pqui"))
            p.setValue(choice.quarter);
        else if (sameFieldName(p.name, "pma_dv"))
            p.setValue(choice.unit.toStdString());
        else if (sameFieldName(p.name, "pma_dt"))
            p.setValue(choice.second.isEmpty() ? Value() : Value(choice.second.toStdString()));
        else if (sameFieldName(p.name, "pma_bc"))
            p.setValue(choice.maBc);
        else
            p.setValue(Value());
        // Runs after the chain above, so a named value wins: an entry "pqui" in values replaces
        // choice.quarter. For a repeated name the last entry counts.
        for (const auto& [name, value] : choice.values)
            if (sameFieldName(p.name, name))
                p.setValue(value);
    }
}

// ptinh_sl travels as a named value, and a query without that parameter simply ignores it.
void BindStatementParams(TWzKbmMemTable& query, const std::string& maBc, int quarter, const QString& unit,
                         const Value& tinhSl) {
    BindStatementParams(query, {maBc, quarter, unit, {}, {{"ptinh_sl", tinhSl}}});
}
