/*
 * Steps in at the launcher's code boxes while the catalogue behind a box has no rows, and
 * otherwise leaves events to the base launcher. For each event, eventFilter asks catalogueOf for
 * the box's catalogue and its query in THDMDF; F5 fetches that query again after the catalogue was
 * opened, and the result decides whether the pick list follows. The factory makes the launcher
 * open a TSettlementEditor.
 */
#include "tsettlementlauncher.h"

#include "msgbox.h"
#include "tsettlementeditor.h"
#include "tthdmdf.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// The profile is held by reference and must outlive the launcher.
TSettlementLauncher::TSettlementLauncher(const StatementProfile& profile, QWidget* parent)
    : TStatementLauncher(profile, parent), profile_(profile) {}

TStatementLauncher::EditorFactory TSettlementLauncher::SettlementEditors() {
    return [](const StatementProfile& profile, TWzClientQuery& query, QWidget* parent,
              TStatementEditor::PivotSource pivot) -> std::unique_ptr<TStatementEditor> {
        return std::make_unique<TSettlementEditor>(profile, query, parent, std::move(pivot));
    };
}

std::optional<TSettlementLauncher::BoxCatalogue> TSettlementLauncher::catalogueOf(const QObject* box) const {
    TTHDMDF& dm = THDMDF();
    if (box == txtMA_DV2)
        return BoxCatalogue{NeededCatalogue::Units, &dm.qdDMDV};
    // The null test keeps a null argument from matching a txtMA_DT that is itself null.
    if (!box || box != txtMA_DT)
        return std::nullopt;
    switch (profile_.launcher.secondCode.catalogue) {
    case SecondCatalogue::FeeItems:
        return BoxCatalogue{NeededCatalogue::FeeItems, &dm.qdDMPLP2};
    case SecondCatalogue::OtherSources:
        return BoxCatalogue{NeededCatalogue::OtherSources, &dm.qdDMNKPK};
    case SecondCatalogue::None:
        break;
    }
    return std::nullopt;
}

bool TSettlementLauncher::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<BoxCatalogue> box = catalogueOf(watched);
    // A query that was never opened counts as empty too, so such a box also gets the message and
    // the F5 handling.
    if (!box || (box->query->Active() && !box->query->IsEmpty()))
        return TStatementLauncher::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        NeededCatalogues::Open(box->catalogue, this);
        try {
            // Fetched again to see what was entered. If it is still empty, the key press ends here
            // and no pick list opens.
            box->query->Fetch();
        } catch (const std::exception& e) {
            MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
            return true;
        }
        // With rows now, F5 goes on to the pick list.
        return box->query->IsEmpty() || TStatementLauncher::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // An empty pick list helps nobody: the user learns which catalogue to fill. Leaving for the exit
        // button asks nothing, as the check itself does.
        const QWidget* next = QApplication::focusWidget();
        // The focus widget is null when another application comes to the front, and lies in
        // another window when a dialog opens. Neither counts as leaving the box.
        if (next == btHuyBo || next == nullptr || next->window() != this)
            return TStatementLauncher::eventFilter(watched, event);
        MsgBox(MsgDefault::Ok,
               NeededCatalogues::EmptyMessage(box->catalogue, THDMDF().M_Nam) + QLatin1Char('\r') +
                   NeededCatalogues::F5Hint(),
               MsgType::Warning, MsgButtons::Ok);
        edit->setFocus();
        return true;
    }
    return TStatementLauncher::eventFilter(watched, event);
}
