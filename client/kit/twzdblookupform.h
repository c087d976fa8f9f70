#pragma once
#include "lookupmatch.h"
#include "twzform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDBWZNavigator;
class TWzGrid;
class TWzGridView;
class TWzLookup;
class TWzMemTableModel;

// The pick list of a lookup: a grid of the catalogue under a search box that filters the rows (or moves to
// the first matching one) shortly after each keystroke. Enter, a double click or "&Chấp nhận" choose the
// current row; "&Hủy bỏ" cancels; Esc does nothing. Up/Down and PgUp/PgDn in the search box move in the
// grid. Unless read-only, F4 and F3 (or the small navigator) open the add and edit dialogs of the lookup's
// type. The rows are filtered in the grid's own view; the catalogue's filter is never changed and its
// cursor moves only for an edit (TWzLookup::Execute puts it back after a cancel).
class TWzDbLookupForm : public TWzForm {
    Q_OBJECT
public:
    TWzDbLookupForm(TWzLookup& lookup, QWidget* parent = nullptr);

    // The chosen row of the data set (0-based), -1 before a choice.
    int ChosenRow() const { return chosenRow_; }
    TWzFindStyle FindStyle() const { return findStyle_; }
    TWzFindMode FindMode() const { return findMode_; }
    QString SearchFieldName() const { return searchField_; }

    QWidget* Panel3;
    QLabel* Label2;
    QComboBox* cboDangTim;
    QCheckBox* chkFindPos;
    QLabel* Label1;
    QComboBox* CboField;
    QCheckBox* chkFindAllField;
    QLabel* lblSearch;
    QLineEdit* EdtSearch;
    TWzGrid* GrdLookup;
    TWzGridView* GrdLookupDBTableView1;
    TWzMemTableModel* SrcLookup;
    TWzMemTableModel* SrcLuLu;
    TDBWZNavigator* nvg;
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QTimer* Timer1;

    // Runs the add (1) or edit (2) dialog of the lookup's type.
    void CustomeDoEdit(int editMode);

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildControls();
    void prepareFromLookup();
    void cboDangTimChange(int index);
    void CboFieldChange(int index);
    void chkFindPosClick();
    void ResetFilter();
    void EdtSearchChange();
    void Timer1Timer();
    void applySearch(bool searchBoxFocused);
    void choose();
    void moveCurrent(int delta);
    void selectTableRow();
    void ensureCurrentRow();
    int searchColumn() const;

    TWzLookup& lookup_;
    TWzFindStyle findStyle_;
    TWzFindMode findMode_;
    QString searchField_;
    int chosenRow_ = -1;
};
