#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>

class QHeaderView;

// The sums line under a grid: one right-aligned text under each column that has one, following the
// header's column widths and horizontal scrolling.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(QHeaderView* header, QWidget* parent = nullptr);

    void SetText(int logical, const QString& text);
    QString Text(int logical) const { return texts_.value(logical); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QHeaderView> header_;
    QHash<int, QString> texts_;
};
