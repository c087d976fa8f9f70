/*
 * Wires a table view, a filtering proxy and the optional bars above them into one widget. Data
 * flows from the source through the proxy to the view, while the find panel and filter row act on
 * the proxy alone. When the source's fields or data set change, the filter boxes are rebuilt and
 * the search is applied again. View rows and source rows differ once a filter hides something, so
 * callers convert with SourceRow and ViewRow.
 */
#include "twzgrid.h"

#include "twzcursorlink.h"
#include "twzfilterproxy.h"
#include "twzfilterrow.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWzGrid::TWzGrid(QWidget* parent) : QWidget(parent) {
    proxy_ = new TWzFilterProxy(this);
    view_ = new TWzGridView(this);
    view_->setModel(proxy_);

    findPanel_ = new QLineEdit(this);
    findPanel_->setObjectName(QStringLiteral("FindPanel"));
    findPanel_->setClearButtonEnabled(true);
    findPanel_->hide();
    connect(findPanel_, &QLineEdit::textChanged, this, &TWzGrid::searchChanged);

    newItemBar_ = new QPushButton(this);
    newItemBar_->setObjectName(QStringLiteral("NewItemBar"));
    newItemBar_->setFlat(true);
    newItemBar_->setFocusPolicy(Qt::NoFocus);
    newItemBar_->hide();
    connect(newItemBar_, &QPushButton::clicked, this, &TWzGrid::newItemRequested);

    filterRow_ = new TWzFilterRow(view_, proxy_, this);
    filterRow_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findPanel_);
    layout->addWidget(newItemBar_);
    layout->addWidget(filterRow_);
    layout->addWidget(view_, 1);
}

void TWzGrid::SetDataSource(TWzMemTableModel* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    delete link_;
    link_ = nullptr;
    source_ = source;
    // The proxy needs its source first, since SetFieldSource lays out the columns the view's model
    // reports. The view also connects to the source before the grid does, and Qt calls slots in
    // connection order, so hidden columns are settled before fieldsChanged collects the visible
    // ones.
    proxy_->setSourceModel(source);
    view_->SetFieldSource(source);
    if (source) {
        connect(source, &TWzMemTableModel::fieldsChanged, this, &TWzGrid::fieldsChanged);
        connect(source, &TWzMemTableModel::dataSetChanged, this, &TWzGrid::fieldsChanged);
        if (linkCursor_)
            link_ = new TWzCursorLink(view_, source);
    }
    fieldsChanged();
}

void TWzGrid::fieldsChanged() {
    // Rebuild clears the proxy's search along with the column filters, so the find panel's text
    // has to be applied after it.
    filterRow_->Rebuild();
    searchChanged(findPanel_->text());
}

void TWzGrid::searchChanged(const QString& text) {
    proxy_->SetSearch(text, view_->VisibleColumns(), TWzFindMode::fmAnyPos);
}

void TWzGrid::SetFindPanelVisible(bool visible, const QString& prompt) {
    findPanel_->setPlaceholderText(prompt);
    findPanel_->setVisible(visible);
}

void TWzGrid::SetFilterRowVisible(bool visible) {
    filterRow_->setVisible(visible);
}

void TWzGrid::SetNewItemBarVisible(bool visible, const QString& text) {
    newItemBar_->setText(text);
    newItemBar_->setVisible(visible);
}

int TWzGrid::SourceRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= proxy_->rowCount())
        return -1;
    // With source rows 0 and 2 left by the filter, view row 1 gives 2.
    return proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int TWzGrid::ViewRow(int sourceRow) const {
    if (!source_ || sourceRow < 0 || sourceRow >= source_->rowCount())
        return -1;
    // A row the filter hides maps to an invalid index, whose row is -1.
    return proxy_->mapFromSource(source_->index(sourceRow, 0)).row();
}

TWzMemTableModel* TWzGrid::DataSource() const {
    return source_;
}
