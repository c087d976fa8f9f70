/*
 * Collects a group's code, description and administrator flag, checks the two texts and passes all
 * three to the caller's Save. SetGroup() fills the boxes for an existing group; without it they
 * start empty and unticked. The dialog closes as accepted only after the check has passed and
 * Save, where set, has returned.
 */
#include "teditusergform.h"

#include "dailylog.h"
#include "msgbox.h"
#include "uppercasevalidator.h"
#include "userformrules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TEditUserGForm::TEditUserGForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("EditUserGForm"));
    setWindowTitle(QStringLiteral("Nhóm người sử dụng"));
    resize(460, 190);

    txtMA_HIEU = new QLineEdit(ClientArea());
    txtMA_HIEU->setObjectName(QStringLiteral("txtMA_HIEU"));
    txtMA_HIEU->setMaxLength(30);
    txtMA_HIEU->setValidator(new UpperCaseValidator(txtMA_HIEU));
    txtTEN_HIEU = new QLineEdit(ClientArea());
    txtTEN_HIEU->setObjectName(QStringLiteral("txtTEN_HIEU"));
    txtTEN_HIEU->setMaxLength(100);
    chkISADMIN = new QCheckBox(QStringLiteral("Là quản trị hệ thống"), ClientArea());
    chkISADMIN->setObjectName(QStringLiteral("chkISADMIN"));

    auto* layout = new QFormLayout(ClientArea());
    layout->setContentsMargins(20, 14, 20, 8);
    layout->addRow(QStringLiteral("Nhóm NSD"), txtMA_HIEU);
    layout->addRow(QStringLiteral("Diễn giải"), txtTEN_HIEU);
    layout->addRow(QString(), chkISADMIN);
}

void TEditUserGForm::SetGroup(const QString& code, const QString& description, bool admin) {
    txtMA_HIEU->setText(code);
    txtTEN_HIEU->setText(description);
    chkISADMIN->setChecked(admin);
}

void TEditUserGForm::btChapNhanClick() {
    // The refusal names its box: the group code takes the focus when it is at fault, and any other
    // refusal goes to the description.
    if (const auto refusal = UserFormRules::CheckGroup(txtMA_HIEU->text(), txtTEN_HIEU->text())) {
        MsgBox(MsgDefault::Ok, refusal->message, MsgType::Error, MsgButtons::Ok);
        (refusal->box == UserFormBox::GroupCode ? txtMA_HIEU : txtTEN_HIEU)->setFocus();
        return;
    }
    try {
        // An exception from Save is logged and shown, and the return skips accept(), so the typed
        // values stay for another try. Without a Save the dialog simply accepts.
        if (Save)
            Save(txtMA_HIEU->text(), txtTEN_HIEU->text(), chkISADMIN->isChecked());
    } catch (const std::exception& e) {
        WriteLog(e.what());
        MsgBox(MsgDefault::Ok, QStringLiteral("Lỗi: ") + QString::fromUtf8(e.what()), MsgType::Error,
               MsgButtons::Ok);
        return;
    }
    accept();
}
