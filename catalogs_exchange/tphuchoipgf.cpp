/*
 * Lets the user pick a backup archive and hands its path to PhucHoiPgRules, whose outcome decides
 * whether the dialog closes. The constructor builds one labelled file box inside the base form's
 * client area and renames the base form's accept button.
 */
#include "tphuchoipgf.h"

#include "twzopenfile.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TPhucHoiPgF::TPhucHoiPgF(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("PhucHoiPgF"));
    setWindowTitle(QStringLiteral("Phục hồi dữ liệu"));
    btChapNhan->setText(QStringLiteral("&Phục hồi"));
    resize(560, 100);
    auto* layout = new QGridLayout(ClientArea());
    auto* label = new QLabel(QStringLiteral("Chọn file dữ liệu sao lưu"), ClientArea());
    txtFileZip = new TWzOpenFile(ClientArea());
    txtFileZip->setObjectName(QStringLiteral("txtFileZip"));
    txtFileZip->FileFilter = QStringLiteral("All Files|*.Zip");
    label->setBuddy(txtFileZip);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtFileZip, 0, 1);
    layout->setColumnStretch(1, 1);
    // The empty second row takes the spare height, so the box stays at the top when the window
    // grows.
    layout->setRowStretch(1, 1);
}

void TPhucHoiPgF::btChapNhanClick() {
    switch (PhucHoiPgRules(Machine).Run(txtFileZip->text())) {
    case PhucHoiPgRules::Outcome::Refused:
        txtFileZip->setFocus();
        break;
    case PhucHoiPgRules::Outcome::Restored:
        accept();
        break;
    // Outcomes other than these two leave the dialog open and the focus where it was.
    default:
        break;
    }
}
