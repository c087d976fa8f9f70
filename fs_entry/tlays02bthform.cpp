/*
 * Builds a dialog of three radio buttons and answers with the id of the checked one. The ids come
 * from the loop that makes the buttons, and both Choice and SetChoice work on them through the
 * button group.
 */
#include "tlays02bthform.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TLayS02BTHForm::TLayS02BTHForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("TLayS02BTHForm"));
    setWindowTitle(QStringLiteral("Lấy lại số liệu từ các báo cáo "));
    auto* box = new QVBoxLayout(ClientArea());
    auto* panel = new QGroupBox(QStringLiteral("Lấy số"), ClientArea());
    panel->setObjectName(QStringLiteral("Panel3"));
    box->addWidget(panel);
    auto* inPanel = new QVBoxLayout(panel);
    opLoai_Sl = new QGroupBox(QStringLiteral("Lấy lại số liệu"), panel);
    opLoai_Sl->setObjectName(QStringLiteral("opLoai_Sl"));
    inPanel->addWidget(opLoai_Sl);
    auto* items = new QVBoxLayout(opLoai_Sl);
    group_ = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("Số liệu hợp cộng"),
                                QStringLiteral("Số liệu giao dịch nội bộ phải loại trừ"),
                                QStringLiteral("Cả hai")};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(captions[i], opLoai_Sl);
        item->setObjectName(QStringLiteral("opLoai_Sl%1").arg(i));
        // The position in captions becomes the answer the caller receives, so reordering the
        // captions would change what each number means.
        group_->addButton(item, i);
        items->addWidget(item);
    }
    // Must follow the loop, since SetChoice finds a button only once it is in the group.
    SetChoice(2);
}

// The preset keeps this from being -1, the group's answer when no button is checked.
int TLayS02BTHForm::Choice() const {
    return group_->checkedId();
}

// A number without a button leaves the selection as it was.
void TLayS02BTHForm::SetChoice(int choice) {
    if (auto* item = group_->button(choice))
        item->setChecked(true);
}

void TLayS02BTHForm::btChapNhanClick() {
    accept();
}
