/*
 * Builds the viewer's button row and lets the user save a copy of the shown office document. Both
 * print buttons run PrintPages; saving goes through a partial file that is committed to the chosen
 * name only after the copy succeeded.
 */
#include "tviewdocform.h"

#include "msgbox.h"
#include "outputfolder.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

TViewDocForm::TViewDocForm(QWidget* parent) : TDocumentViewForm(parent) {
    setObjectName(QStringLiteral("TViewDocForm"));
    setWindowTitle(QStringLiteral("Hướng dẫn sử dụng"));
    btnIn = addButton("btnIn", QStringLiteral("&In"));
    cxButton2 = addButton("cxButton2", QStringLiteral("&Xem"));
    cxButton1 = addButton("cxButton1", QStringLiteral("Lưu file"));
    btHuyBo = addCloseButton("btHuyBo", QStringLiteral("&Quay ra"));
    connect(btnIn, &QPushButton::clicked, this, [this] { PrintPages(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { PrintPages(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { saveCopy(); });
}

void TViewDocForm::saveCopy() {
    const QString target =
        QFileDialog::getSaveFileName(this, QStringLiteral("Lưu file"), QFileInfo(FileOffice).fileName());
    if (target.isEmpty())
        return;
    try {
        const QString partial = OutputFolder::PartialName(target);
        // QFile::copy does not overwrite, so a partial file left by an earlier attempt would make
        // the copy fail.
        QFile::remove(partial);
        // Throwing here skips Commit, so a failed copy never replaces the target.
        if (!QFile::copy(FileOffice, partial))
            throw std::runtime_error(QStringLiteral("Không ghi được file %1").arg(target).toStdString());
        OutputFolder::Commit(partial, target);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
    }
}
