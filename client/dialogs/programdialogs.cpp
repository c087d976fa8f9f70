/*
 * Sets up file dialogs for the whole application from one place. The installed filter sees the
 * application's events, picks out the show event of a file dialog and hands that dialog to the
 * placing code, which picks the folder and, for saving, a file name. Callers therefore open their
 * dialogs without any extra call.
 */
#include "programdialogs.h"

#include "programdatafolder.h"
#include "vietnameseqttexts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QRegularExpression>

namespace {

constexpr const char* kPlacedProperty = "zared4Placed";

class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event just before the dialog appears, so the user sees the folder and name
        // already in place. The event is passed on, not consumed.
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                PlaceFileDialog(*dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallProgramDialogs(QApplication& app) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication::installTranslator(new VietnameseQtTexts(&app));
    app.installEventFilter(new FileDialogWatcher(&app));
}

QString SuggestedFileName(const QString& title, const QString& date, const QString& nameFilter) {
    QString name = title.simplified();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("ZARED4");
    // The first pattern decides: "PDF (*.pdf)" gives ".pdf", while "*.*" does not match and adds
    // no extension.
    const QRegularExpressionMatch pattern =
        QRegularExpression(QStringLiteral("\\*(\\.[A-Za-z0-9]+)")).match(nameFilter);
    return name + u'_' + date + (pattern.hasMatch() ? pattern.captured(1) : QString());
}

void PlaceFileDialog(QFileDialog& dialog) {
    if (dialog.property(kPlacedProperty).toBool())
        return;
    // Marked before the folder test, so a dialog shown again keeps the folder the user went to.
    dialog.setProperty(kPlacedProperty, true);
    // A caller that named no folder gets the process's working folder, which means nothing to the user.
    if (QDir(dialog.directory()).absolutePath() != QDir::currentPath())
        return;
    const QString out = ProgramDataFolder::Folder(ProgramDataFolder::kOut);
    if (out.isEmpty())
        return;
    dialog.setDirectory(out);
    if (dialog.acceptMode() != QFileDialog::AcceptSave)
        return;
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QString title = owner ? owner->windowTitle() : dialog.windowTitle();
    dialog.selectFile(SuggestedFileName(title, QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")),
                                        dialog.selectedNameFilter()));
}
