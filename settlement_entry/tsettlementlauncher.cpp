#include "tsettlementlauncher.h"

#include "tsettlementeditor.h"

TStatementLauncher::EditorFactory TSettlementLauncher::SettlementEditors() {
    return [](const StatementProfile& profile, TWzClientQuery& query, QWidget* parent,
              TStatementEditor::PivotSource pivot) -> std::unique_ptr<TStatementEditor> {
        return std::make_unique<TSettlementEditor>(profile, query, parent, std::move(pivot));
    };
}
