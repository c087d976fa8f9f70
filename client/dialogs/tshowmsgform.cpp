/*
 * Builds the message box once with all its possible buttons, then adapts it to a request. Prepare
 * sets the texts and icon, shows the requested buttons, and only then measures the text and lays
 * the form out, because the row's width depends on which buttons are shown. Call it before exec().
 * A pressed button leaves its result in mModalResult, which the caller reads after exec() returns;
 * closing with Esc stores nothing there.
 */
#include "tshowmsgform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kClientWidth = 457;
constexpr int kClientHeight = 137;
constexpr int kStripHeight = 43;
constexpr int kImageWidth = 71;
constexpr int kImageHeight = 90;
constexpr int kMessageLeft = 75;
// 457 - 75 = 382, the narrowest text width; fitToText widens the form by whatever a line needs
// beyond it.
constexpr int kMessageWidth = kClientWidth - kMessageLeft;
// What the label gets at the smallest height: 137 less the strip's 43 and a margin of 4.
constexpr int kMessageHeight = 90;
constexpr int kButtonWidth = 63;
constexpr int kButtonHeight = 31;
constexpr int kSpacerWidth = 11;
constexpr int kIconSize = 48;
constexpr int kTextMargin = 16;

QFont tahoma(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Callers break lines with CR (sometimes CR LF); the label breaks at LF.
QString withLabelLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QWidget* spacerNamed(const QString& name, QWidget* parent) {
    auto* spacer = new QWidget(parent);
    spacer->setObjectName(name);
    spacer->setFixedSize(kSpacerWidth, kButtonHeight);
    return spacer;
}

} // namespace

TShowMsgForm::TShowMsgForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ShowMsgForm"));
    setFont(tahoma(11, false));

    upperArea_ = new QWidget(this);
    upperArea_->setAutoFillBackground(true);
    upperArea_->setPalette(QPalette(QColor(0xFA, 0xFA, 0xFA)));

    image_ = new QLabel(upperArea_);
    image_->setObjectName(QStringLiteral("cxImage1"));
    image_->setAlignment(Qt::AlignCenter);

    message_ = new QLabel(upperArea_);
    message_->setObjectName(QStringLiteral("msg"));
    message_->setFont(tahoma(13, true));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);

    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("AdvPanel1"));
    strip_->setAutoFillBackground(true);
    strip_->setPalette(QPalette(QColor(0xEE, 0xF1, 0xF6)));

    buttonRow_ = new QWidget(strip_);
    buttonRow_->setObjectName(QStringLiteral("Panel4"));
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // One button: its object name and caption, its bit in the request's button set, the
    // default-button value that selects it, and the result it returns. The three numberings
    // differ: No is bit 2, default value 1 and result 7.
    struct ButtonSpec {
        const char* name;
        QString caption;
        int bit;
        int defaultValue;
        int result;
    };
    // The order here is the order on screen from left to right, whichever buttons are shown. The
    // count must match the size of slots_.
    const std::array<ButtonSpec, 6> specs = {{
        {"Ignore", QStringLiteral("Bỏ qua"), MsgButtons::Ignore, MsgDefault::Ignore, MsgResult::Ignore},
        {"Abort", QStringLiteral("Hủy bỏ"), MsgButtons::Abort, MsgDefault::Abort, MsgResult::Abort},
        {"Yes", QStringLiteral("Có"), MsgButtons::Yes, MsgDefault::Yes, MsgResult::Yes},
        {"No", QStringLiteral("Không"), MsgButtons::No, MsgDefault::No, MsgResult::No},
        {"Ok", QStringLiteral("Chấp nhận"), MsgButtons::Ok, MsgDefault::Ok, MsgResult::Ok},
        {"Cancel", QStringLiteral("Hủy bỏ"), MsgButtons::Cancel, MsgDefault::Cancel, MsgResult::Cancel},
    }};
    for (size_t i = 0; i < specs.size(); ++i) {
        const ButtonSpec& spec = specs[i];
        QWidget* spacer = spacerNamed(QStringLiteral("pn") + QLatin1String(spec.name), buttonRow_);
        auto* button = new QPushButton(spec.caption, buttonRow_);
        button->setObjectName(QLatin1String(spec.name));
        button->setFixedSize(kButtonWidth, kButtonHeight);
        // An auto-default button would become the default on getting the focus; switched off,
        // Enter keeps pressing the button Prepare chose.
        button->setAutoDefault(false);
        row->addWidget(spacer);
        row->addWidget(button);
        // Copied because the handler runs long after specs is gone.
        const int result = spec.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // Stored before accept(), which ends exec() and lets the caller read it.
            mModalResult = result;
            accept();
        });
        slots_[i] = {button, spacer, spec.bit, spec.defaultValue, result};
    }
    // Each button brings the spacer on its left, so the row needs one more to close it on the
    // right.
    row->addWidget(spacerNamed(QStringLiteral("pnEnd"), buttonRow_));

    layOut(kClientWidth, kClientHeight);
}

void TShowMsgForm::Prepare(const MsgBoxRequest& request) {
    setWindowTitle(request.caption);
    message_->setText(withLabelLineBreaks(request.text));
    DefaultBtn = request.defaultButton;
    SetIcon(request.dialogType);
    for (const ButtonSlot& slot : slots_) {
        // A button set of 3 (YesNo) shows Yes and No and hides the other four. The spacer goes
        // with its button, or a gap would stay in the row.
        const bool shown = (request.buttons & slot.bit) != 0;
        slot.button->setVisible(shown);
        slot.spacer->setVisible(shown);
        // A default value naming a button that is not shown leaves the form without a default
        // button.
        const bool isDefault = shown && slot.defaultValue == DefaultBtn;
        slot.button->setDefault(isDefault);
        if (isDefault)
            slot.button->setFocus();
    }
    fitToText(message_->text());
}

void TShowMsgForm::SetIcon(int dialogType) {
    QStyle::StandardPixmap icon;
    switch (dialogType) {
    case MsgType::Warning:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case MsgType::Error:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case MsgType::Information:
        icon = QStyle::SP_MessageBoxInformation;
        break;
    case MsgType::Confirmation:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // Clears the icon of an earlier request too, if the form is prepared again.
        image_->clear();
        return;
    }
    image_->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(kIconSize, kIconSize));
}

void TShowMsgForm::fitToText(const QString& text) {
    const QFontMetrics metrics(message_->font());
    int width = kMessageWidth;
    // Room on both sides of the longest line, so that no letter touches the edge; a line wider than the
    // screen wraps instead of leaving the window.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The widest line that keeps the form on the screen. With 1024 available it is 1024 - 75 - 32
    // = 917; the margins make the text width 949, and the form 457 + (949 - 382) = 1024.
    const int widest = screen.width() - kMessageLeft - 2 * kTextMargin;
    // A line break at the very end adds an empty line.
    for (const QString& line : text.split(u'\n')) {
        const int lineWidth = std::min(metrics.horizontalAdvance(line), widest);
        if (lineWidth + 2 * kTextMargin > width)
            width = lineWidth + 2 * kTextMargin;
    }
    const int clientWidth = kClientWidth + (width - kMessageWidth);
    // Measured at the final width with wrapping, in a rectangle too tall to limit the result.
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignCenter, text).height();
    // Grows only by what exceeds 90: a text 120 high gives 137 + 30 = 167.
    const int clientHeight = kClientHeight + qMax(0, textHeight - kMessageHeight);
    layOut(clientWidth, clientHeight);
}

void TShowMsgForm::layOut(int clientWidth, int clientHeight) {
    setFixedSize(clientWidth, clientHeight);
    // The button strip keeps its height at the bottom; extra height goes to the text area, where
    // the icon stays centred.
    const int upperHeight = clientHeight - kStripHeight;
    upperArea_->setGeometry(0, 0, clientWidth, upperHeight);
    image_->setGeometry(2, (upperHeight - kImageHeight) / 2, kImageWidth, kImageHeight);
    message_->setGeometry(kMessageLeft, 2, clientWidth - kMessageLeft - 2, upperHeight - 4);
    strip_->setGeometry(0, upperHeight, clientWidth, kStripHeight);

    // Starts with the closing spacer. Two buttons give 11 + 2 * 74 = 159, and all six give 455,
    // which still fits the smallest form.
    int rowWidth = kSpacerWidth;
    for (const ButtonSlot& slot : slots_) {
        // Not isVisible(), which is false for every button as long as the form itself is not
        // shown.
        if (!slot.button->isHidden())
            rowWidth += kSpacerWidth + kButtonWidth;
    }
    buttonRow_->setGeometry((clientWidth - rowWidth) / 2, (kStripHeight - kButtonHeight) / 2, rowWidth,
                            kButtonHeight);
}
