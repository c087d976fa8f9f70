/*
 * Shows one floating note for the whole program and pairs it with the busy cursor. ShowWaitNote
 * creates the window only when none exists, then forces it onto the screen, because the caller is
 * about to block the event loop; HideWaitNote destroys it and clears the cursor.
 */
#include "waitnote.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kExtraWidth = 120;
constexpr int kHeight = 30;

// QPointer turns null when the widget is destroyed, also through WA_DeleteOnClose, so testing it
// tells reliably whether a note exists.
QPointer<QWidget>& note() {
    static QPointer<QWidget> current;
    return current;
}

QFont mainWindowFont() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window))
            return window->font();
    }
    return QApplication::font();
}

QWidget* createNote(const QString& text) {
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("WaitNote"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* panel = new QLabel(text, window);
    panel->setObjectName(QStringLiteral("WaitNoteText"));
    panel->setTextFormat(Qt::PlainText);
    panel->setAlignment(Qt::AlignCenter);
    QFont font = panel->font();
    font.setBold(true);
    font.setPointSize(12);
    panel->setFont(font);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    panel->setPalette(palette);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // The width is measured in the main window's font, not the label's: a text 200 pixels wide
    // there gives a note 320 wide.
    window->setFixedSize(QFontMetrics(mainWindowFont()).horizontalAdvance(text) + kExtraWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    return window;
}

} // namespace

void ShowWaitNote(const QString& text) {
    if (!note()) {
        const QString shown = text.isEmpty() ? QStringLiteral("Đang thực hiện...") : text;
        note() = createNote(QStringLiteral(" %1 ").arg(shown));
    }
    note()->raise();
    // Paints at once instead of waiting for an event loop that the caller's work will hold up.
    note()->repaint();
    // Replacing the top cursor keeps repeated calls from piling up entries on Qt's cursor stack.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
}

void HideWaitNote() {
    delete note().data();
    // Empties the whole override stack, including cursors set elsewhere.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
