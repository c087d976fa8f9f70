#pragma once
#include "twzbuttonedit.h"

// A folder box: its button opens the folder dialog "Chọn thư mục" (OK button "Chọn") at the current text;
// the chosen folder becomes the text, a cancelled dialog leaves it as it was.
class TWzEditFolder : public TWzButtonEdit {
    Q_OBJECT
public:
    explicit TWzEditFolder(QWidget* parent = nullptr);

protected:
    void ButtonClick() override;
};
