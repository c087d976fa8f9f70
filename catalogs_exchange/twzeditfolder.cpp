/*
 * Lets the user pick a folder in a Qt dialog that starts at the box's text, and writes the choice
 * back on acceptance.
 */
#include "twzeditfolder.h"

#include <QFileDialog>

TWzEditFolder::TWzEditFolder(QWidget* parent) : TWzButtonEdit(parent) {}

void TWzEditFolder::ButtonClick() {
    QFileDialog dialog(this, QStringLiteral("Chọn thư mục"), text());
    dialog.setObjectName(QStringLiteral("ChonThuMuc"));
    // The same dialog on every desktop, with our captions.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Chọn"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Hủy"));
    // Qt reports paths with forward slashes; they are converted to the platform's form, as the
    // base class does for the starting text.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}
