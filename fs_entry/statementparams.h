#pragma once
#include "value.h"

#include <QString>

#include <string>

class TWzKbmMemTable;

// Binds what a launcher or editor knows to the parameters a statement names: pma_dv2 and pnam from the
// session, pqui, pma_dv, pma_bc and ptinh_sl from the caller. Any other parameter is null.
void BindStatementParams(TWzKbmMemTable& query, const std::string& maBc, int quarter, const QString& unit,
                         const Value& tinhSl = Value());
