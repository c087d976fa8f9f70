/*
 * Keeps one process-wide opener, which a later registration replaces.
 */
#include "statementopener.h"

namespace {
// A function-local static exists from its first use, so registration works even during static
// initialisation.
StatementOpener& registered() {
    static StatementOpener opener;
    return opener;
}
} // namespace

void SetStatementOpener(StatementOpener opener) {
    registered() = std::move(opener);
}

bool OpenStatementEditorAt(QWidget* parent, const QString& reportCode, const QString& unit, int quarter,
                           const QString& lineCode) {
    return registered() && registered()(parent, reportCode, unit, quarter, lineCode);
}
