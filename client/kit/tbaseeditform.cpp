/*
 * Builds the edit window and routes its keys and its Close button into the navigator. The
 * constructor gives the bar dsedit2 as its source, so the bar and the save question judge the same
 * row. FormKeyDown turns a key into a navigator click or a focus move. Closing runs through
 * DBWZNavigator1BtnClose, which either closes the window or raises EAbort to keep it open.
 */
#include "tbaseeditform.h"

#include "eabort.h"
#include "msgbox.h"
#include "navigatorbar.h"
#include "tdbwznavigator.h"
#include "twzmemtablemodel.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

TbaseEditForm::TbaseEditForm(QWidget* parent) : TWzForm(parent) {
    setObjectName(QStringLiteral("baseEditForm"));
    setWindowTitle(QStringLiteral("baseEditForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(578, 356);

    dsedit2 = new TWzMemTableModel(this);
    dsedit2->setObjectName(QStringLiteral("dsedit2"));

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));

    NavigatorBar bar(this, QStringLiteral("pnl1"), QStringLiteral("pnl2"), QStringLiteral("pnlnavpnl3"), 50,
                     506, 26);
    pnl1 = bar.bar;
    pnl2 = bar.panel;
    DBWZNavigator1 = bar.navigator;
    pnlnavpnl3 = bar.spacer;
    DBWZNavigator1->SetDataSource(dsedit2);
    DBWZNavigator1->SetOnBtn(nbClose, [this] { DBWZNavigator1BtnClose(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(clientArea_, 1);
    layout->addWidget(pnl1);
}

bool TbaseEditForm::FormKeyDown(QKeyEvent* event) {
    const FormKeyAction action =
        DecideFormKey(FormKeyKind::Catalogue, event->key(), event->modifiers(), CurrentFocusPlace());
    if (action.kind == FormKeyAction::Kind::ClickNavigator)
        return ApplyNavigatorKey(action, DBWZNavigator1);
    return ApplyFocusMove(action);
}

void TbaseEditForm::keyPressEvent(QKeyEvent* event) {
    // Only a plain Esc stops here; Esc with a modifier goes on to TWzForm like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    TWzForm::keyPressEvent(event);
}

void TbaseEditForm::DBWZNavigator1BtnClose() {
    if (dsedit2->Editing()) {
        const int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                                  MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
        // A hidden or disabled Post is not clicked, so the row stays in edit and the check below
        // stops the close.
        if (answer == MsgResult::Yes) {
            if (DBWZNavigator1->IsUsable(nbPost))
                DBWZNavigator1->BtnClick(nbPost);
            // A row the user wants kept but that could not be posted keeps the form open.
            if (dsedit2->Editing())
                throw EAbort();
        } else if (answer != MsgResult::No) {
            // Cancel, like any answer other than Yes or No, leaves both the window and the edit as
            // they are.
            throw EAbort();
        }
    }
    close();
}
