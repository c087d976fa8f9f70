#pragma once
#include "tbaseform.h"

#include <initializer_list>
#include <vector>

class TWzGrid;
class TWzMemTableModel;

// Common ground of the classification and item pickers: they work on the caller's data sets (ds1, and for
// the item picker ds2), which carry an integer CHK column; "&Chấp nhận" needs a ticked classification and
// leaves ds1 on the first ticked row (accepted, 1); "&Quay ra" and Esc end with 2. Ticks stay in the
// caller's data sets whatever the ending.
class TTickPickerForm : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int kCancelled = 2;

    explicit TTickPickerForm(QWidget* parent = nullptr);

    TWzMemTableModel* ds1;

protected:
    struct Column {
        const char* field;
        const char* caption;
        bool readOnly = false; // shown, not edited, passed by the focus
    };
    // A grid over source showing only `columns` (CHK as a tick box), laid out whenever the caller sets the
    // source's data set.
    TWzGrid* pickerGrid(const QString& name, TWzMemTableModel* source, std::initializer_list<Column> columns);
    void btChapNhanClick() override;
    void btHuyBoClick() override;
    void reject() override;
    void done(int result) override;

private:
    void applyColumns(TWzGrid* grid, const std::vector<Column>& columns);
};
