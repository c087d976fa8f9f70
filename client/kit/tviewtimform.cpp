/*
 * Builds a window with two read-only grids, one above the other, each over a model of its own that
 * has no data until the caller supplies it. The constructor does the whole set-up; the models are
 * children of the form and end with it.
 */
#include "tviewtimform.h"

#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Makes both the view and its model read-only, so neither the grid nor the model behind it takes
// edits.
TWzGrid* listGrid(const QString& name, TWzMemTableModel* source, QWidget* parent) {
    auto* grid = new TWzGrid(parent);
    grid->setObjectName(name);
    grid->View()->SetReadOnly(true);
    source->SetReadOnly(true);
    grid->SetDataSource(source);
    return grid;
}

} // namespace

TViewTimForm::TViewTimForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("ViewTimForm"));
    // Its caller names the list; an unnamed one still says what it is.
    setWindowTitle(QStringLiteral("Danh sách"));
    btChapNhan->hide();

    dsSrc1 = new TWzMemTableModel(this);
    dsSrc1->setObjectName(QStringLiteral("dsSrc1"));
    dsSrc2 = new TWzMemTableModel(this);
    dsSrc2->setObjectName(QStringLiteral("dsSrc2"));

    auto* splitter = new QSplitter(Qt::Vertical, ClientArea());
    Grd1 = listGrid(QStringLiteral("Grd1"), dsSrc1, splitter);
    Grd1->SetFindPanelVisible(true, QStringLiteral("Nhập vào đây để tìm kiếm"));
    Grd1->SetFilterRowVisible(true);
    GrdView1 = Grd1->View();
    GrdView1->setObjectName(QStringLiteral("GrdView1"));
    Grd2 = listGrid(QStringLiteral("Grd2"), dsSrc2, splitter);
    GrdView2 = Grd2->View();
    GrdView2->setObjectName(QStringLiteral("GrdView2"));
    // The order of these two calls puts Grd1 on top. A splitter gives the room of a hidden pane to
    // the other, so hiding Grd2 leaves Grd1 the full height.
    splitter->addWidget(Grd1);
    splitter->addWidget(Grd2);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    setWindowState(Qt::WindowMaximized);
}
