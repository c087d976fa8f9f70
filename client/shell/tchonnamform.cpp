/*
 * Asks for one year in a spin box whose range keeps the value between WorkingYear::kLowestYear and
 * 9999.
 */
#include "tchonnamform.h"

#include "workingyear.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

TChonNamForm::TChonNamForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("ChonNamForm"));
    setWindowTitle(QStringLiteral("Chọn năm"));
    resize(320, 130);
    auto* layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(24, 18, 24, 12);
    Label1 = new QLabel(QStringLiteral("Năm"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    spnNam = new QSpinBox(ClientArea());
    spnNam->setObjectName(QStringLiteral("spnNam"));
    spnNam->setRange(WorkingYear::kLowestYear, 9999);
    spnNam->setGroupSeparatorShown(false);
    // The range has to be set before this: a new spin box stops at 99 and would cut a year such as
    // 2025 down to that. Callers may put in another preset before they run the dialog.
    spnNam->setValue(QDate::currentDate().year());
    spnNam->setMinimumWidth(120);
    Label1->setBuddy(spnNam);
    layout->addWidget(Label1);
    layout->addWidget(spnNam);
    layout->addStretch();
}

void TChonNamForm::btChapNhanClick() {
    accept();
}
