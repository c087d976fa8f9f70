#pragma once
#include "tbaseform.h"

class TWzGrid;
class TWzGridView;
class TWzMemTableModel;

// A tick list: the caller sets the caption, points SrcDD at its data set, calls RebuildColumns and shows it
// modally; "&Chấp nhận" ends it accepted, "&Quay ra" or Esc rejected. The grid changes the rows in place
// (fields the caller made read-only stay as they are) and neither adds nor removes rows.
class TDanhDauForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDanhDauForm(QWidget* parent = nullptr);

    // One column per field of SrcDD's data set, with the field's caption and width.
    void RebuildColumns();

    TWzMemTableModel* SrcDD;
    TWzGrid* gv;

protected:
    void btChapNhanClick() override;
};
