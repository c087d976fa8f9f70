/*
 * Asks where to save an export and remembers the folder for the next one. The title becomes the
 * offered file name, and the start folder comes from the last accepted dialog or a fallback. A
 * cancelled dialog returns an empty path and leaves both the remembered folder and the caller's
 * filter as they were.
 */
#include "exportfiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Where the next export is offered: the folder of the last one in this run.
QString& lastFolder() {
    static QString folder;
    return folder;
}

QString startFolder() {
    // A remembered folder that has since been removed is passed over for the documents folder, and
    // a missing documents folder for the home folder.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QString FileNameFromTitle(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'-';
    // The fallback is tested after trimming, so a title of blanks alone also gets it.
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Báo cáo") : name;
}

QString AskExportFile(QWidget* parent, const QString& caption, const QString& title, const QString& suffix,
                      const QStringList& filters, QString* chosenFilter) {
    QFileDialog dialog(parent, caption, startFolder());
    dialog.setObjectName(QStringLiteral("KetXuatFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix.startsWith(u'.') ? suffix.mid(1) : suffix);
    dialog.selectFile(FileNameFromTitle(title) + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder() = QFileInfo(chosen).absolutePath();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return chosen;
}
