/*
 * Lays out a dialog with a free client area above a fixed bar, and supplies its default behaviour.
 * Clicks on the two buttons pass through RunUserAction into virtual handlers, so a descendant
 * changes an action by overriding it, without a new connection. Keys go through DecideFormKey in
 * FormKeyDown, which ends in a close or a focus move.
 */
#include "tbaseform.h"

#include "useraction.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 41;
constexpr int kButtonPanelWidth = 215;

// Places a button by fixed coordinates inside Panel2. The second one starts at 126 and ends at 126
// + 85 = 211, inside the panel's 215; the bottom edge is 8 + 30 = 38, inside the bar's 41. A
// longer caption does not widen the button.
QPushButton* barButton(const QString& name, const QString& caption, int left, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 8, 85, 30);
    // Enter is the form's key (next field, or press the focused button), never a default button's.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TBaseForm::TBaseForm(QWidget* parent) : TWzForm(parent) {
    setObjectName(QStringLiteral("BaseForm"));
    setWindowTitle(QStringLiteral("BaseForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(615, 347);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(227, 239, 255));
    setPalette(palette);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kBarHeight);
    auto* barLayout = new QHBoxLayout(Panel1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width, which keeps Panel2 at the right edge when the window
    // grows.
    barLayout->addStretch();
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(kButtonPanelWidth);
    barLayout->addWidget(Panel2);

    btChapNhan = barButton(QStringLiteral("btChapNhan"), QStringLiteral("&Chấp nhận"), 27, Panel2);
    btHuyBo = barButton(QStringLiteral("btHuyBo"), QStringLiteral("&Quay ra"), 126, Panel2);
    connect(btChapNhan, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { btChapNhanClick(); }); });
    connect(btHuyBo, &QPushButton::clicked, this, [this] { RunUserAction([this] { btHuyBoClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(clientArea_, 1);
    layout->addWidget(Panel1);
}

void TBaseForm::btChapNhanClick() {}

void TBaseForm::btHuyBoClick() {
    close();
}

bool TBaseForm::PressesEnterIn(const QKeyEvent* event, const QWidget* field) {
    // The Enter of the number pad carries KeypadModifier, so that flag is masked out first;
    // Shift+Enter or Ctrl+Enter still does not match.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && field->hasFocus();
}

bool TBaseForm::FormKeyDown(QKeyEvent* event) {
    const FormKeyAction action =
        DecideFormKey(FormKeyKind::Dialog, event->key(), event->modifiers(), CurrentFocusPlace());
    if (action.kind == FormKeyAction::Kind::Close) {
        // The base exit, whatever a descendant made of its own exit button.
        TBaseForm::btHuyBoClick();
        return action.consume;
    }
    return ApplyFocusMove(action);
}
