/*
 * Draws and controls the borderless form shown while work runs. Its timer animates the dots, while
 * the text is set from outside and may widen the form. Attempts by the user to dismiss it do not
 * close it: Esc is turned into a stop request to TWait and close events are ignored, so it goes
 * away only when its owner hides it.
 */
#include "tfrmwzwait1.h"

#include "twait.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kClientWidth = 340;
constexpr int kClientHeight = 90;
constexpr int kTextLeft = 120;
constexpr int kTextTop = 28;
// The text's left edge at 120 plus 10 free on the right: a text 210 wide still fits the form's
// 340, one 300 wide needs 430.
constexpr int kTextMargin = 130;
constexpr int kIndicatorSize = 65;

// Dots circling with a fading tail while the form is up.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ActivityIndicator"));
        setAttribute(Qt::WA_TranslucentBackground);
        startTimer(kFrameMs);
    }

protected:
    void timerEvent(QTimerEvent*) override {
        // Eight frames of 80 ms make one turn in 640 ms.
        step_ = (step_ + 1) % kDots;
        update();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const double radius = qMin(width(), height()) / 2.0 - kDotRadius;
        for (int i = 0; i < kDots; ++i) {
            QColor colour(0x1E, 0x4E, 0x9C);
            // The dot at step_ is opaque and those behind it fade. At step 3, dot 3 has alpha 1.0,
            // dot 2 has 0.875 and dot 4, the end of the tail, 0.125. Adding kDots keeps the
            // remainder from going negative.
            colour.setAlphaF(1.0 - double((step_ - i + kDots) % kDots) / kDots);
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
            painter.save();
            painter.rotate(360.0 * i / kDots);
            painter.drawEllipse(QPointF(0, -radius), kDotRadius, kDotRadius);
            painter.restore();
        }
    }

private:
    static constexpr int kDots = 8;
    static constexpr int kFrameMs = 80;
    static constexpr double kDotRadius = 4.5;
    int step_ = 0;
};

} // namespace

TFrmWzWait1::TFrmWzWait1(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmWzWait1"));
    QFont font(QStringLiteral("Segoe UI"));
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);

    auto* indicator = new ActivityIndicator(this);
    indicator->setGeometry(8, 10, kIndicatorSize, kIndicatorSize);

    content_ = new QLabel(this);
    content_->setObjectName(QStringLiteral("lblContent"));
    content_->setTextFormat(Qt::PlainText);
    font.setPixelSize(19);
    content_->setFont(font);
    QPalette palette = content_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    content_->setPalette(palette);
    content_->move(kTextLeft, kTextTop);
    SetContent(QStringLiteral("Đang thực hiện..."));
    centreOnScreen();
}

void TFrmWzWait1::SetContent(const QString& text) {
    content_->setText(text);
    content_->adjustSize();
    // Paints now; an update() would wait for the event loop to get round to it.
    content_->repaint();
}

void TFrmWzWait1::FitWidthTo(const QString& text) {
    const int textWidth = QFontMetrics(content_->font()).horizontalAdvance(text);
    if (textWidth + kTextMargin > kClientWidth) {
        setFixedWidth(textWidth + kTextMargin);
        // Widening keeps the left edge where it was, so the form has to be centred again.
        centreOnScreen();
    }
}

void TFrmWzWait1::centreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QString TFrmWzWait1::content() const {
    return content_->text();
}

// Esc asks the running step to stop; the form still closes only once the step has ended.
void TFrmWzWait1::reject() {
    TWait::RequestTermination();
}

void TFrmWzWait1::closeEvent(QCloseEvent* event) {
    // Hiding the form sends no close event, so TWait can still take it down.
    event->ignore();
}
