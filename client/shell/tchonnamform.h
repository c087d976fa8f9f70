#pragma once
#include "tbaseform.h"

class QLabel;
class QSpinBox;

// The year dialog of "Tạo năm làm việc" and "Tạo năm làm việc mới": one spin box, preset with today's year.
// "&Chấp nhận" closes it accepted; the caller reads spnNam and does the work.
class TChonNamForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TChonNamForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QSpinBox* spnNam;

protected:
    void btChapNhanClick() override;
};
