#include "tthemmucform.h"

#include "tickedrows.h"
#include "twzgrid.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

TTHEMMUCForm::TTHEMMUCForm(QWidget* parent) : TTickPickerForm(parent) {
    setObjectName(QStringLiteral("THEMMUCForm"));
    setWindowTitle(QStringLiteral("Thêm mục"));
    resize(900, 560);
    ds2 = new TWzMemTableModel(this);
    ds2->setObjectName(QStringLiteral("ds2"));
    // The classification's name beside its code, as in the classification picker: a code alone says little.
    GrdLK = pickerGrid(QStringLiteral("GrdLK"), ds1,
                       {{"MA_HIEU", "Loại khoản"}, {"TEN_HIEU", "Tên loại khoản", true}, {"CHK", "Chọn"}});
    GrdMuc = pickerGrid(QStringLiteral("GrdMuc"), ds2,
                        {{"MA_HIEU", "Mục"}, {"TEN_HIEU", "Tên mục", true}, {"CHK", "Chọn"}});
    auto* layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    // Both lists have a code, a name and a tick: they share the width.
    layout->addWidget(GrdLK, 1);
    layout->addWidget(GrdMuc, 1);

    cxButton1 = new QPushButton(QStringLiteral("Chọn tất cả các mục"), Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout()))
        bar->insertWidget(1, cxButton1); // after the stretch, beside the dialog buttons
    connect(cxButton1, &QPushButton::clicked, this, [this] { RunUserAction([this] { cxButton1Click(); }); });
}

void TTHEMMUCForm::cxButton1Click() {
    TWzKbmMemTable* items = ds2->DataSet();
    if (!items)
        return;
    // The grid sees the whole change at once, and the current row comes back with it.
    ds2->BeginUpdate();
    try {
        TickedRows::TickAll(*items);
    } catch (...) {
        ds2->EndUpdate();
        throw;
    }
    ds2->EndUpdate();
}
