#pragma once
#include "tbaseform.h"

class QComboBox;
class QLabel;
class TWzKbmMemTable;

// "Chọn năm": the unit's years of an open data set (field NAM) in a drop-down; picking a year moves the data
// set's current row to it, so the caller reads the chosen year from the data set after "&Chấp nhận". The data
// set must stay open while the dialog lives.
class TChonNam3Form : public TBaseForm {
    Q_OBJECT
public:
    explicit TChonNam3Form(TWzKbmMemTable& years, QWidget* parent = nullptr);

    // Shows the year of the data set's current row, or nothing when showCurrent is false.
    void ShowCurrentYear(bool showCurrent);
    // False while the drop-down shows no year.
    bool HasChoice() const;

    QLabel* Label1;
    QComboBox* cxLookupComboBox1;

protected:
    void btChapNhanClick() override;

private:
    TWzKbmMemTable& years_;
};
