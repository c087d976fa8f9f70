/*
 * Lets the user pick one existing file in a Qt dialog and puts its path in the box on acceptance.
 */
#include "twzopenfile.h"

#include "wzfilefilter.h"

#include <QFileDialog>

TWzOpenFile::TWzOpenFile(QWidget* parent) : TWzButtonEdit(parent) {}

void TWzOpenFile::ButtonClick() {
    // The dialog starts in IntDir whatever the box holds. IntDir and FileFilter are read on each
    // click, so a change applies from the next opening.
    QFileDialog dialog(this, QStringLiteral("Chọn file"), IntDir);
    dialog.setObjectName(QStringLiteral("ChonFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The patterns are spelt case-blind; the user sees the descriptions.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(WzFileFilter::ToQt(FileFilter));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Mở"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Hủy"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}
