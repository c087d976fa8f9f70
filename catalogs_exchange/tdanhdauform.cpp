/*
 * Shows a caller's data set in a grid that fills the dialog and ends the dialog as accepted once
 * the last edit is committed; the columns have to be rebuilt after the data set is attached.
 */
#include "tdanhdauform.h"

#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QHeaderView>
#include <QVBoxLayout>

TDanhDauForm::TDanhDauForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("DanhDauForm"));
    resize(620, 460);
    SrcDD = new TWzMemTableModel(this);
    SrcDD->setObjectName(QStringLiteral("SrcDD"));
    gv = new TWzGrid(ClientArea());
    gv->setObjectName(QStringLiteral("gv"));
    gv->SetDataSource(SrcDD);
    gv->View()->SetEmptyText(QStringLiteral("<Không có dữ liệu>"));
    gv->View()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gv);
}

void TDanhDauForm::RebuildColumns() {
    gv->View()->ApplyFieldColumns();
}

void TDanhDauForm::btChapNhanClick() {
    // A tick or text still in an open editor has to reach the data set before accept returns
    // control to the caller, who reads the rows next.
    gv->View()->CommitEditor();
    accept();
}
