/*
 * Puts an editable grid with a filter row over Src and ends the dialog through a single button.
 * The constructor binds the grid to Src before any data set is attached; the caller sets that on
 * Src afterwards. Edits travel from the cell editor to the row and are posted there before the
 * dialog is accepted.
 */
#include "tdbbrowserform.h"

#include "twzgrid.h"
#include "twzgridview.h"
#include "twzkbmmemtable.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TDbBrowserForm::TDbBrowserForm(QWidget* parent) : TWzForm(parent) {
    setObjectName(QStringLiteral("DbBrowserForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(724, 552);

    Src = new TWzMemTableModel(this);
    Src->setObjectName(QStringLiteral("Src"));
    Grd = new TWzGrid(this);
    Grd->setObjectName(QStringLiteral("Grd"));
    GrdDBTableView1 = Grd->View();
    GrdDBTableView1->setObjectName(QStringLiteral("GrdDBTableView1"));
    GrdDBTableView1->SetAlwaysShowEditor(true);
    GrdDBTableView1->SetEnterMovesToNextCell(true);
    GrdDBTableView1->setWordWrap(true);
    Grd->SetFilterRowVisible(true);
    Grd->SetDataSource(Src);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(235);
    cxButton1 = new QPushButton(QStringLiteral("&Quay ra"), Panel2);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Enter moves to the next cell in this grid, so the button must not become the dialog's
    // automatic default and take that key.
    cxButton1->setAutoDefault(false);
    cxButton1->setGeometry(75, 6, 85, 30);
    connect(cxButton1, &QPushButton::clicked, this, [this] { RunUserAction([this] { cxButton1Click(); }); });
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch();
    bar->addWidget(Panel2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Grd, 1);
    layout->addWidget(Panel1);
}

// Leaving with the button keeps what was typed: an open cell edit is posted into the row.
void TDbBrowserForm::cxButton1Click() {
    // The order matters: typed text must reach the row before Editing() is asked, and Post must
    // succeed before accept(). If Post throws, accept() is not reached and the dialog stays open.
    Src->CommitEditors();
    if (Src->Editing())
        Src->DataSet()->Post();
    accept();
}
