#pragma once
#include "tdocumentviewform.h"

// Shows a PDF guide with its bookmarks ("Bookmark" pane); filePdf empty means HDSD/HDDK.PDF of the program.
class THDDKForm : public TDocumentViewForm {
    Q_OBJECT
public:
    explicit THDDKForm(QWidget* parent = nullptr);

    QString filePdf;
    QPushButton* cxButton1;

protected:
    void LoadDocument() override;
};
