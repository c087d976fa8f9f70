#pragma once
#include "tdocumentviewform.h"

// Shows an office document (the user guide): print ("&In", "&Xem") and "Lưu file" (a copy under a name the
// user chooses).
class TViewDocForm : public TDocumentViewForm {
    Q_OBJECT
public:
    explicit TViewDocForm(QWidget* parent = nullptr);

    QString FileOffice;
    QString FileExt; // kept for the caller; not read

    QPushButton* btnIn;
    QPushButton* cxButton2;
    QPushButton* cxButton1;
    QPushButton* btHuyBo;

protected:
    void LoadDocument() override { LoadFile(FileOffice); }

private:
    void saveCopy();
};
