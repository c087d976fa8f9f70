#include "statementparams.h"

#include "fielddef.h"
#include "tthdmdf.h"
#include "twzkbmmemtable.h"

void BindStatementParams(TWzKbmMemTable& query, const std::string& maBc, int quarter, const QString& unit,
                         const Value& tinhSl) {
    TTHDMDF& dm = THDMDF();
    for (auto& p : query.Params()) {
        if (sameFieldName(p.name, "pma_dv2"))
            p.setValue(dm.M_MA_DV2.toStdString());
        else if (sameFieldName(p.name, "pnam"))
            p.setValue(dm.M_Nam);
        else if (sameFieldName(p.name, "pqui"))
            p.setValue(quarter);
        else if (sameFieldName(p.name, "pma_dv"))
            p.setValue(unit.toStdString());
        else if (sameFieldName(p.name, "pma_bc"))
            p.setValue(maBc);
        else if (sameFieldName(p.name, "ptinh_sl"))
            p.setValue(tinhSl);
        else
            p.setValue(Value());
    }
}
