/*
 * Lets the user pick a year from the rows of an open data set and uses the set's current record as
 * the result. The constructor copies the years into the drop-down in row order, shows the current
 * one and only then connects the signal that moves the record, so a list index and its record
 * number always differ by one.
 */
#include "tchonnam3form.h"

#include "twzkbmmemtable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TChonNam3Form::TChonNam3Form(TWzKbmMemTable& years, QWidget* parent) : TBaseForm(parent), years_(years) {
    setObjectName(QStringLiteral("ChonNam3Form"));
    setWindowTitle(QStringLiteral("Chọn năm"));
    resize(320, 130);
    auto* layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(24, 18, 24, 12);
    Label1 = new QLabel(QStringLiteral("Năm"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    cxLookupComboBox1 = new QComboBox(ClientArea());
    cxLookupComboBox1->setObjectName(QStringLiteral("cxLookupComboBox1"));
    cxLookupComboBox1->setMinimumWidth(120);
    Label1->setBuddy(cxLookupComboBox1);
    layout->addWidget(Label1);
    layout->addWidget(cxLookupComboBox1);
    layout->addStretch();

    const int year = years_.FieldIndex("NAM");
    for (int i = 0; i < years_.RecordCount(); ++i)
        cxLookupComboBox1->addItem(QString::fromStdString(years_.RowAt(i)[year].toText()));
    // Done before the connect below, so that showing the first selection does not move the record.
    ShowCurrentYear(true);
    connect(cxLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is record 1; index -1 means no selection and leaves the record where it stands.
        if (index >= 0)
            years_.SetRecNo(index + 1);
    });
}

void TChonNam3Form::ShowCurrentYear(bool showCurrent) {
    cxLookupComboBox1->setCurrentIndex(showCurrent && !years_.IsEmpty() ? years_.RecNo() - 1 : -1);
}

bool TChonNam3Form::HasChoice() const {
    return cxLookupComboBox1->currentIndex() >= 0;
}

// Accepts even with no year shown, so the caller has to ask HasChoice before using the current
// row.
void TChonNam3Form::btChapNhanClick() {
    accept();
}
