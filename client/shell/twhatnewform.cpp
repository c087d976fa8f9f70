/*
 * Builds the dialog that shows release notes as read-only text and turns a click on the accept
 * button into an accepted result, leaving the update itself to the caller.
 */
#include "twhatnewform.h"

#include "rtftext.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TWhatNewForm::TWhatNewForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("WhatNewForm"));
    setWindowTitle(QStringLiteral("Những tính năng mới"));
    resize(787, 626);

    rtf = new QTextEdit(ClientArea());
    rtf->setObjectName(QStringLiteral("rtf"));
    rtf->setReadOnly(true);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rtf);

    // The accept caption is longer than the bar's standard button.
    btChapNhan->setText(QStringLiteral("&Cập nhật phiên bản mới"));
    btHuyBo->setText(QStringLiteral("&Hủy bỏ"));
    // The bar must hold both buttons: the first ends at 12 + 180 = 192, the second at 200 + 85 =
    // 285, within 300.
    Panel2->setFixedWidth(300);
    btChapNhan->setGeometry(12, 8, 180, 30);
    btHuyBo->setGeometry(200, 8, 85, 30);
}

void TWhatNewForm::LoadNotes(const std::string& notes) {
    rtf->setPlainText(QString::fromStdString(RtfToPlainText(notes)));
}

void TWhatNewForm::btChapNhanClick() {
    accept();
}
