#pragma once
#include "tbaseform.h"

class QTextEdit;

// The release notes of a published version, shown before the update: accepting ("&Cập nhật phiên bản mới")
// ends the dialog accepted, "&Hủy bỏ" closes it.
class TWhatNewForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TWhatNewForm(QWidget* parent = nullptr);

    // Shows the notes, RTF or plain text (UTF-8).
    void LoadNotes(const std::string& notes);

    QTextEdit* rtf;

protected:
    void btChapNhanClick() override;
};
