#pragma once
#include "tstatementlauncher.h"

// The launcher of a settlement report: the statement launcher, opening a settlement editor.
class TSettlementLauncher : public TStatementLauncher {
    Q_OBJECT
public:
    using TStatementLauncher::TStatementLauncher;

    // Makes a settlement editor.
    static EditorFactory SettlementEditors();

protected:
    EditorFactory Factory() const override { return SettlementEditors(); }
};
