/*
 * Assembles the list form: one SrcDm model feeds both the grid and the navigator, so they work on
 * the same data. Keys, the new-item line and the close button all lead to navigator actions or
 * focus moves, which the base form helpers carry out.
 */
#include "tbasedmform.h"

#include "navigatorbar.h"
#include "tdbwznavigator.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

TBaseDmForm::TBaseDmForm(QWidget* parent) : TWzForm(parent) {
    setObjectName(QStringLiteral("BaseDmForm"));
    setWindowTitle(QStringLiteral("BaseDmForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(711, 488);

    SrcDm = new TWzMemTableModel(this);
    SrcDm->setObjectName(QStringLiteral("SrcDm"));

    GrdBaseDm = new TWzGrid(this);
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDmView = GrdBaseDm->View();
    GrdBaseDmView->setObjectName(QStringLiteral("GrdBaseDmView"));
    GrdBaseDmView->SetAlwaysShowEditor(true);
    GrdBaseDmView->SetEnterMovesToNextCell(true);
    GrdBaseDm->SetNewItemBarVisible(true, QStringLiteral("Kích chuột vào đây để nhập mới"));
    GrdBaseDm->SetDataSource(SrcDm);

    NavigatorBar bar(this, QStringLiteral("Panel1"), QStringLiteral("Panel2"), QStringLiteral("pnl2"), 53,
                     513, 23);
    // The bar variable ends with the constructor; the widgets live on as children of the form.
    Panel1 = bar.bar;
    Panel2 = bar.panel;
    DBWZNavigator1 = bar.navigator;
    pnl2 = bar.spacer;
    DBWZNavigator1->SetDataSource(SrcDm);
    DBWZNavigator1->SetOnBtn(nbClose, [this] { DBWZNavigator1BtnClose(); });
    // The grid adds no rows itself: its new-item line asks the navigator, as F4 does.
    connect(GrdBaseDm, &TWzGrid::newItemRequested, this, [this] {
        // The same action DecideFormKey returns for F4, so a hidden or disabled nbInsert also
        // blocks the new-item line.
        ApplyNavigatorKey(FormKeyAction{FormKeyAction::Kind::ClickNavigator, nbInsert, true, false},
                          DBWZNavigator1);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid takes all the height the fixed bar leaves.
    layout->addWidget(GrdBaseDm, 1);
    layout->addWidget(Panel1);
}

bool TBaseDmForm::FormKeyDown(QKeyEvent* event) {
    // Escape comes back as a click on nbClose and so reaches DBWZNavigator1BtnClose; the List kind
    // never yields Close.
    const FormKeyAction action =
        DecideFormKey(FormKeyKind::List, event->key(), event->modifiers(), CurrentFocusPlace());
    if (action.kind == FormKeyAction::Kind::ClickNavigator)
        return ApplyNavigatorKey(action, DBWZNavigator1);
    return ApplyFocusMove(action);
}

void TBaseDmForm::DBWZNavigator1BtnClose() {
    close();
}
