/*
 * Turns box contents into statement parameters and decides whether an empty unit box refuses the
 * report. Both treat blank text as empty.
 */
#include "reportparams.h"

Value BoxValue(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Value() : Value(trimmed.toStdString());
}

void BindReportParams(TWzKbmMemTable& statement, const ReportBindInputs& inputs) {
    ParamList& params = statement.Params();
    auto bind = [&](std::string_view name, Value value) {
        if (Param* p = params.find(name))
            p->setValue(std::move(value));
    };
    bind("pma_dv2", Value(inputs.unit2.toStdString()));
    bind("pnam", Value(inputs.year));
    // Variant 9 still binds the boxes; variant 10 sends NULL for all three.
    if (inputs.loaiBc < 10) {
        bind("pqui", Value(inputs.quarter));
        bind("pma_khoi", BoxValue(inputs.block));
        bind("pma_dv", BoxValue(inputs.unit));
    } else {
        // Cleared, not skipped, so that no earlier value stays bound.
        for (const char* name : {"pqui", "pma_khoi", "pma_dv"})
            if (Param* p = params.find(name))
                p->clear();
    }
    // Bound last, so an extra of the same name overrides a box.
    for (const auto& [name, value] : inputs.extra)
        bind(name, value);
}

QString UnitCheckMessage(const UnitCheck& check, const QString& code, bool administrator, bool developer,
                         bool boxEnabled) {
    if (!check.box || !code.trimmed().isEmpty())
        return {};
    if (!check.everyone && (!boxEnabled || administrator || developer))
        return {};
    return QString::fromUtf8(check.message);
}
