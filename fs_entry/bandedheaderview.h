#pragma once
#include <QHeaderView>
#include <QStringList>

#include <vector>

// A horizontal header with band rows above the column captions: each section names its bands, outermost
// first, and neighbouring visible sections with the same band path share one band cell. Column captions
// wrap; band rows can be hidden, leaving the column captions alone.
class BandedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeaderView(QWidget* parent = nullptr);

    // Band path of a logical section (empty: the column caption reaches up through the band rows).
    void SetBands(int logical, const QStringList& bands);
    void SetBandsVisible(bool visible);
    void SetCaptionHeight(int height);
    // Band rows shown (0 when hidden).
    int BandLevels() const;
    // The band caption at a level of a section ("" when none).
    QString BandAt(int logical, int level) const;

    // One section of a band whose width is set, with the width it was designed with.
    struct BandMember {
        int logical;
        int designedWidth;
    };
    // Makes the visible members together `width` wide, shared in proportion to their designed widths (a band
    // is as wide as its columns); the last visible member takes what rounding leaves. Hidden ones keep
    // theirs.
    void SetBandWidth(const std::vector<BandMember>& members, int width);
    // The width of the visible members together.
    int BandWidth(const std::vector<BandMember>& members) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int bandHeight() const;
    int levels() const;
    void paintCell(QPainter& painter, const QRect& rect, const QString& text) const;

    std::vector<QStringList> bands_;
    bool bandsVisible_ = true;
    int captionHeight_ = 30;
};
