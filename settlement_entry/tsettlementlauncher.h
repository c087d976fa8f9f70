#pragma once
#include "tstatementlauncher.h"

#ifndef Q_MOC_RUN
#include "neededcatalogue.h"
#endif

#include <optional>

// The launcher of a settlement report: the statement launcher, opening a settlement editor. A code box
// whose catalogue holds nothing says which catalogue to fill when it is left, and F5 opens that catalogue;
// once the catalogue has rows, F5 opens the pick list as always.
class TSettlementLauncher : public TStatementLauncher {
    Q_OBJECT
public:
    TSettlementLauncher(const StatementProfile& profile, QWidget* parent = nullptr);

    // Makes a settlement editor.
    static EditorFactory SettlementEditors();

protected:
    EditorFactory Factory() const override { return SettlementEditors(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoxCatalogue {
        NeededCatalogue catalogue;
        TWzClientQuery* query;
    };
    // The catalogue behind a code box; none for any other object.
    std::optional<BoxCatalogue> catalogueOf(const QObject* box) const;

    const StatementProfile& profile_;
};
