/*
 * Draws column captions with rows of shared band cells above them. SetBands stores a band path per
 * logical section in bands_, and the number of band rows is the longest path stored, or zero while
 * bands are switched off. Painting takes two passes: the base class paints the sections through
 * paintSection, which leaves the top rows free, and paintEvent then fills those rows with merged
 * cells. Both passes and sizeHint take the row height from bandHeight or the same formula, so
 * captions and bands meet without gaps.
 */
#include "bandedheaderview.h"

#include <QPainter>
#include <QStyleOptionHeader>

BandedHeaderView::BandedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Bands merge by visual neighbourhood, so letting the user drag a section could split a band
    // into separate cells.
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void BandedHeaderView::SetBands(int logical, const QStringList& bands) {
    if (logical < 0)
        return;
    // Growing the vector gives skipped sections an empty path, which reads as no bands. A longer
    // path can add a row, hence the geometry update as well as the repaint.
    if (static_cast<std::size_t>(logical) >= bands_.size())
        bands_.resize(static_cast<std::size_t>(logical) + 1);
    bands_[static_cast<std::size_t>(logical)] = bands;
    updateGeometry();
    viewport()->update();
}

void BandedHeaderView::SetBandsVisible(bool visible) {
    bandsVisible_ = visible;
    updateGeometry();
    viewport()->update();
}

void BandedHeaderView::SetCaptionHeight(int height) {
    captionHeight_ = height;
    updateGeometry();
}

void BandedHeaderView::SetBandWidth(const std::vector<BandMember>& members, int width) {
    // Hidden and out-of-range members are filtered out first, because the last shown member must
    // absorb the rounding. Counting a designed width below 1 as 1 keeps the divisor above zero.
    std::vector<BandMember> shown;
    int designed = 0;
    for (const BandMember& m : members)
        if (m.logical >= 0 && m.logical < count() && !isSectionHidden(m.logical)) {
            shown.push_back(m);
            designed += std::max(m.designedWidth, 1);
        }
    int left = width;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // With width 100 and three members designed at 30 each, the first two get 100 * 30 / 90 =
        // 33 and the last gets the remaining 34. The product is taken in long long so that it
        // cannot overflow int.
        const int size = i + 1 == shown.size()
                             ? left
                             : static_cast<int>(static_cast<long long>(width) *
                                                std::max(shown[i].designedWidth, 1) / designed);
        resizeSection(shown[i].logical, std::max(size, minimumSectionSize()));
        left -= size;
    }
}

int BandedHeaderView::BandWidth(const std::vector<BandMember>& members) const {
    int width = 0;
    for (const BandMember& m : members)
        if (m.logical >= 0 && m.logical < count() && !isSectionHidden(m.logical))
            width += sectionSize(m.logical);
    return width;
}

int BandedHeaderView::levels() const {
    int n = 0;
    for (const auto& b : bands_)
        n = std::max(n, static_cast<int>(b.size()));
    return n;
}

int BandedHeaderView::BandLevels() const {
    return bandsVisible_ ? levels() : 0;
}

QString BandedHeaderView::BandAt(int logical, int level) const {
    if (logical < 0 || static_cast<std::size_t>(logical) >= bands_.size())
        return {};
    const QStringList& b = bands_[static_cast<std::size_t>(logical)];
    // A level past the end of a shorter path gives an empty string, which the painting code reads
    // as no band here. The level must not be negative.
    return level < b.size() ? b[level] : QString();
}

int BandedHeaderView::bandHeight() const {
    return fontMetrics().height() * 2 + 6;
}

QSize BandedHeaderView::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // captionHeight_ is only a minimum: with a font height of 16 the caption row is max(30, 38) =
    // 38, and two band levels add 2 * 38, making 114.
    size.setHeight(std::max(captionHeight_, fontMetrics().height() * 2 + 6) + BandLevels() * bandHeight());
    return size;
}

void BandedHeaderView::paintCell(QPainter& painter, const QRect& rect, const QString& text) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    // Every cell is drawn as a middle section, so a merged band cell gets the same frame whichever
    // columns it covers. The text is drawn separately to have it centred and wrapped.
    opt.section = 0;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &painter, this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void BandedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // A column without bands takes the whole height; others leave the band rows to paintEvent.
    int top = 0;
    const int n = BandLevels();
    if (n > 0 && !BandAt(logicalIndex, 0).isEmpty()) {
        // Only the unbroken run of bands from the outermost level counts. With two rows shown and
        // a path of one band, own is 1, so the caption cell starts below the first row and fills
        // the second.
        int own = 0;
        while (own < n && !BandAt(logicalIndex, own).isEmpty())
            ++own;
        top = own * bandHeight();
    }
    painter->save();
    paintCell(*painter, rect.adjusted(0, top, 0, 0),
              model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                      : QString());
    painter->restore();
}

void BandedHeaderView::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    const int n = BandLevels();
    if (n == 0 || count() == 0)
        return;
    // Opened only after the base class has finished, since a widget may have just one active
    // painter and the bands must land on top of its output.
    QPainter painter(viewport());
    painter.setFont(font());
    for (int level = 0; level < n; ++level) {
        int visual = 0;
        while (visual < count()) {
            int logical = logicalIndex(visual);
            if (isSectionHidden(logical) || BandAt(logical, level).isEmpty()) {
                ++visual;
                continue;
            }
            // The run of visible sections sharing this band path down to `level`.
            auto pathTo = [&](int l) {
                QStringList p;
                for (int i = 0; i <= level; ++i)
                    p << BandAt(l, i);
                return p;
            };
            // The whole path is compared, not just the caption at this level: neighbours with
            // paths A, X and B, X get two separate X cells because their parents differ.
            const QStringList path = pathTo(logical);
            int x = sectionViewportPosition(logical);
            int width = 0;
            // The first section matches its own path, so visual moves forward at least once and
            // the outer loop ends. Hidden sections inside a run add no width and do not break it.
            while (visual < count()) {
                int l = logicalIndex(visual);
                if (!isSectionHidden(l)) {
                    if (pathTo(l) != path)
                        break;
                    width += sectionSize(l);
                }
                ++visual;
            }
            paintCell(painter, QRect(x, level * bandHeight(), width, bandHeight()), path.last());
        }
    }
}
