/*
 * Turns typing above a grid's columns into column filters of the proxy. Rebuild makes one box per
 * model column and place lays the boxes over the header sections, called again whenever sections,
 * scroll position or the row's own size change. A box keeps the column number it was made with, so
 * a change of columns needs a Rebuild.
 */
#include "twzfilterrow.h"

#include "twzfilterproxy.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

TWzFilterRow::TWzFilterRow(QTableView* view, TWzFilterProxy* proxy, QWidget* parent)
    : QWidget(parent), view_(view), proxy_(proxy) {
    setObjectName(QStringLiteral("FilterRow"));
    setFixedHeight(fontMetrics().height() + 10);
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TWzFilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &TWzFilterRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &TWzFilterRow::place);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TWzFilterRow::place);
}

void TWzFilterRow::Rebuild() {
    for (QLineEdit* editor : editors_)
        delete editor;
    editors_.clear();
    if (!view_ || !view_->model())
        return;
    for (int column = 0; column < view_->model()->columnCount(); ++column) {
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("FilterRow%1").arg(column));
        editor->setClearButtonEnabled(true);
        connect(editor, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            if (proxy_)
                proxy_->SetColumnFilter(column, text);
        });
        editors_.push_back(editor);
    }
    // The new boxes are empty, so the proxy's filters must go too. This also drops the search
    // text, which the owner has to set again.
    if (proxy_)
        proxy_->ClearFilters();
    place();
}

QLineEdit* TWzFilterRow::Editor(int column) const {
    return column >= 0 && column < static_cast<int>(editors_.size())
               ? editors_[static_cast<std::size_t>(column)]
               : nullptr;
}

void TWzFilterRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void TWzFilterRow::place() {
    if (!view_)
        return;
    QHeaderView* header = view_->horizontalHeader();
    // Section positions count from the viewport, which starts after the frame and the row header.
    // With a frame of 1 and a row header of 18, a column scrolled to -30 gets its box at x = -11,
    // partly cut off.
    const int left =
        view_->frameWidth() + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    for (std::size_t i = 0; i < editors_.size(); ++i) {
        const int column = static_cast<int>(i);
        QLineEdit* editor = editors_[i];
        const bool shown = !view_->isColumnHidden(column);
        editor->setVisible(shown);
        if (shown)
            editor->setGeometry(left + header->sectionViewportPosition(column), 0,
                                header->sectionSize(column), height());
    }
}
