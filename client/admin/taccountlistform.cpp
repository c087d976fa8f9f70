/*
 * Sets up a read-only list whose navigator and extra buttons call handlers that the descendant
 * supplies. The descendant calls OpenList() with its query and columns to fill the grid, and may
 * add further buttons with AddButton().
 */
#include "taccountlistform.h"

#include "tdbwznavigator.h"
#include "tthdmdf.h"
#include "twzclientquery.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TAccountListForm::TAccountListForm(QWidget* parent) : TBaseDmForm(parent) {
    DBWZNavigator1->SetVisibleButtons({nbFirst, nbLast, nbInsert, nbEdit, nbDelete, nbClose});
    // The lambdas call the pure virtual handlers only on a click, when the descendant is fully
    // constructed.
    DBWZNavigator1->SetOnBtn(nbInsert, [this] { DBWZNavigator1BtnInsert(); });
    DBWZNavigator1->SetOnBtn(nbEdit, [this] { DBWZNavigator1BtnEdit(); });
    DBWZNavigator1->SetOnBtn(nbDelete, [this] { DBWZNavigator1BtnDelete(); });
    GrdBaseDmView->SetReadOnly(true);
    GrdBaseDm->SetNewItemBarVisible(false);
    bPhanQuyen = AddButton(QStringLiteral("bPhanQuyen"), QStringLiteral("Phân quyền chức năng"),
                           [this] { bPhanQuyenClick(); });
    bPQBaoCao = AddButton(QStringLiteral("bPQBaoCao"), QStringLiteral("Phân quyền báo cáo"),
                          [this] { bPQBaoCaoClick(); });
}

void TAccountListForm::OpenList(TWzClientQuery& query, std::initializer_list<ListColumn> columns) {
    // The query is closed before its unit parameter changes and fetched again before the grid is
    // attached, so the columns are laid out over the new rows.
    query.Close();
    query.ParamByName("PMA_DV2").setValue(THDMDF().M_MA_DV2.toStdString());
    query.Fetch();
    SrcDm->SetDataSet(&query);
    ShowListColumns(*GrdBaseDmView, query, columns);
}

QPushButton* TAccountListForm::AddButton(const QString& name, const QString& caption,
                                         std::function<void()> action) {
    auto* button = new QPushButton(caption, Panel1);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // buttons_ counts the buttons placed so far, so they stand in the order of the calls, ahead of
    // what the layout already held.
    if (auto* layout = qobject_cast<QHBoxLayout*>(Panel1->layout()))
        layout->insertWidget(buttons_++, button);
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { RunUserAction(action); });
    return button;
}

bool TAccountListForm::FormKeyDown(QKeyEvent* event) {
    // F3 with Shift, Ctrl, Alt or Meta is left to the base form; plain F3 goes through the
    // navigator's Edit button, so it takes the same path as a click.
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                              Qt::AltModifier | Qt::MetaModifier)))
        return ApplyNavigatorKey(FormKeyAction{FormKeyAction::Kind::ClickNavigator, nbEdit, true, true},
                                 DBWZNavigator1);
    return TBaseDmForm::FormKeyDown(event);
}
