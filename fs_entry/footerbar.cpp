/*
 * Paints a single line of texts under a grid, asking the header at each repaint where every column
 * stands. Texts are stored by logical column, so moving or resizing columns needs no change to
 * them. Setting a text and the header's signals merely schedule a repaint; no geometry is kept
 * between repaints.
 */
#include "footerbar.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

FooterBar::FooterBar(QHeaderView* header, QWidget* parent) : QWidget(parent), header_(header) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    // Scrolling moves the columns without resizing them, so the scroll bar is watched as well.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(header->parentWidget()))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void FooterBar::SetText(int logical, const QString& text) {
    if (texts_.value(logical) == text)
        return;
    texts_.insert(logical, text);
    update();
}

QSize FooterBar::sizeHint() const {
    return {100, fontMetrics().height() + 10};
}

void FooterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    // The QPointer turns null once the header is destroyed; only the background and top line
    // remain then.
    if (!header_)
        return;
    painter.setPen(palette().color(QPalette::ButtonText));
    // Section positions are in the header's viewport; this bar sits elsewhere in the same window.
    const int offset =
        header_->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // Texts of hidden or missing columns are skipped but kept, so they reappear with their column.
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        if (it.key() >= header_->count() || header_->isSectionHidden(it.key()))
            continue;
        QRect cell(offset + header_->sectionViewportPosition(it.key()), 0, header_->sectionSize(it.key()),
                   height());
        painter.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}
