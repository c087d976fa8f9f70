#pragma once
#include "twzbuttonedit.h"

// A file box: its button opens the dialog "Chọn file" in IntDir for a file that exists, offering
// FileFilter ("All Files|*.*" at first; the Excel filter when blank); the chosen file's full name becomes
// the text, a cancelled dialog leaves it as it was.
class TWzOpenFile : public TWzButtonEdit {
    Q_OBJECT
public:
    explicit TWzOpenFile(QWidget* parent = nullptr);

    QString FileFilter = QStringLiteral("All Files|*.*");
    QString IntDir;

protected:
    void ButtonClick() override;
};
