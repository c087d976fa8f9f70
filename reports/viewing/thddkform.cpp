/*
 * Shows a guide in the common document viewer with a bookmark pane and an exit button, taking the
 * default guide only when no file name was set before the window is shown.
 */
#include "thddkform.h"

#include "templatelocator.h"

#include <QPushButton>

THDDKForm::THDDKForm(QWidget* parent) : TDocumentViewForm(parent) {
    setObjectName(QStringLiteral("THDDKForm"));
    setWindowTitle(QStringLiteral("Hướng dẫn sử dụng"));
    showBookmarks(QStringLiteral("Bookmark"));
    cxButton1 = addCloseButton("cxButton1", QStringLiteral("Quay ra"));
}

void THDDKForm::LoadDocument() {
    LoadFile(filePdf.isEmpty() ? TemplateLocator::Find(TemplateLocator::kGuides, QStringLiteral("HDDK.PDF"))
                               : filePdf);
}
