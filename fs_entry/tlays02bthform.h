#pragma once
#include "tbaseform.h"

class QButtonGroup;
class QGroupBox;

// Asks which amounts of the worksheet to take again from the reports: the sums over the units (0), the
// eliminations (1) or both (2, the preset). It only answers; the editor does the fetch. "&Chấp nhận" ends it
// accepted, "&Quay ra" and Esc rejected.
class TLayS02BTHForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TLayS02BTHForm(QWidget* parent = nullptr);

    int Choice() const;
    void SetChoice(int choice);

    QGroupBox* opLoai_Sl;

protected:
    void btChapNhanClick() override;

private:
    QButtonGroup* group_;
};
