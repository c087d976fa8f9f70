/*
 * Shows the rows of a lookup's data set and lets the user search them, add or edit one, and choose
 * one. The constructor builds the controls and fills them from the lookup, and FormShow() starts
 * the first search. Typing restarts Timer1, whose tick runs applySearch(): it either filters
 * through the grid's proxy or moves the current row. Grid rows and table rows differ under a
 * filter, so choose() and CustomeDoEdit() translate them with SourceRow() first.
 */
#include "twzdblookupform.h"

#include "fieldcaptions.h"
#include "msgbox.h"
#include "tdbwznavigator.h"
#include "tdmcteditoneform.h"
#include "tdmctgseditoneform.h"
#include "tdmdttteditoneform.h"
#include "tdmeditoneform.h"
#include "tdmtteeditoneform.h"
#include "twzfilterproxy.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzkbmmemtable.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pause after the last key before the search runs. With 100 ms, three letters typed 50 ms
// apart cause one search, 100 ms after the third.
constexpr int kTypeAheadMs = 100;
constexpr int kTypeAheadNoCaptionMs = 400;

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// True when some row's field text starts with prefix (letter case counts).
bool anyRowStartsWith(const TWzKbmMemTable& table, int field, const QString& prefix) {
    // An empty prefix matches the first row there is; a table without rows gives false.
    const std::string wanted = prefix.toStdString();
    for (int row = 0; row < table.RecordCount(); ++row)
        if (table.RowAt(row)[field].toText().starts_with(wanted))
            return true;
    return false;
}

} // namespace

// The style, mode and field are copied because the user can change them in the dialog. The
// controls must exist before prepareFromLookup() fills them.
TWzDbLookupForm::TWzDbLookupForm(TWzLookup& lookup, QWidget* parent)
    : TWzForm(parent), lookup_(lookup), findStyle_(lookup.FindStyle()), findMode_(lookup.FindMode()),
      searchField_(lookup.SearchField) {
    setObjectName(QStringLiteral("WzDbLookupForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(718, 409);
    buildControls();
    prepareFromLookup();
}

void TWzDbLookupForm::buildControls() {
    SrcLookup = new TWzMemTableModel(this);
    SrcLookup->setObjectName(QStringLiteral("SrcLookup"));
    SrcLuLu = new TWzMemTableModel(this);
    SrcLuLu->setObjectName(QStringLiteral("SrcLuLu"));

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(105);
    Label2 = new QLabel(QStringLiteral("Dạng tìm kiếm"), Panel3);
    cboDangTim = new QComboBox(Panel3);
    cboDangTim->setObjectName(QStringLiteral("cboDangTim"));
    cboDangTim->addItems({QStringLiteral("Lọc dữ liệu"), QStringLiteral("Di chuyển đến dữ liệu cần tìm")});
    chkFindPos = new QCheckBox(QStringLiteral("Lọc bất kỳ vị trí nào"), Panel3);
    chkFindPos->setObjectName(QStringLiteral("chkFindPos"));
    chkFindPos->setChecked(true);
    Label1 = new QLabel(QStringLiteral("Tìm theo"), Panel3);
    CboField = new QComboBox(Panel3);
    CboField->setObjectName(QStringLiteral("CboField"));
    chkFindAllField = new QCheckBox(QStringLiteral("Tìm tất cả các cột"), Panel3);
    chkFindAllField->setObjectName(QStringLiteral("chkFindAllField"));
    chkFindAllField->setChecked(true);
    lblSearch = new QLabel(Panel3);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    QFont bold = lblSearch->font();
    bold.setBold(true);
    lblSearch->setFont(bold);
    EdtSearch = new QLineEdit(Panel3);
    EdtSearch->setObjectName(QStringLiteral("EdtSearch"));

    auto* search = new QGridLayout(Panel3);
    search->addWidget(Label2, 0, 0);
    search->addWidget(cboDangTim, 0, 1);
    search->addWidget(chkFindPos, 0, 2);
    search->addWidget(Label1, 1, 0);
    search->addWidget(CboField, 1, 1);
    search->addWidget(chkFindAllField, 1, 2);
    search->addWidget(lblSearch, 2, 0, 1, 3);
    search->addWidget(EdtSearch, 3, 0, 1, 3);
    search->setColumnStretch(1, 1);

    GrdLookup = new TWzGrid(this);
    GrdLookup->setObjectName(QStringLiteral("GrdLookup"));
    // The grid's row and the table's current row are kept apart here: browsing does not move the
    // table. selectTableRow() carries the position from table to grid, and CustomeDoEdit(2)
    // carries it the other way.
    GrdLookup->SetLinkCursor(false);
    GrdLookupDBTableView1 = GrdLookup->View();
    GrdLookupDBTableView1->setObjectName(QStringLiteral("GrdLookupDBTableView1"));
    GrdLookupDBTableView1->SetReadOnly(true);

    nvg = new TDBWZNavigator(this);
    nvg->setObjectName(QStringLiteral("nvg"));
    nvg->setFixedWidth(233);
    nvg->SetVisibleButtons({nbInsert, nbEdit});
    // One entry for each navigator button, indexed by button number; the buttons not named below
    // keep an empty caption.
    QStringList captions(kNavButtonCount);
    captions[nbInsert] = QStringLiteral("Mới (Bấm phím F4)");
    captions[nbEdit] = QStringLiteral("Sửa (Bấm phím F3)");
    nvg->SetCaptions(captions);
    nvg->SetOnBtn(nbInsert, [this] { CustomeDoEdit(1); });
    nvg->SetOnBtn(nbEdit, [this] { CustomeDoEdit(2); });

    cxButton1 = new QPushButton(QStringLiteral("&Chấp nhận"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // An auto-default button in a QDialog would be pressed by Enter in the search box; Enter is
    // handled in FormKeyDown() instead.
    cxButton1->setAutoDefault(false);
    cxButton2 = new QPushButton(QStringLiteral("&Hủy bỏ"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(nvg);
    bottom->addStretch();
    bottom->addWidget(cxButton1);
    bottom->addWidget(cxButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel3);
    layout->addWidget(GrdLookup, 1);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { RunUserAction([this] { Timer1Timer(); }); });
    connect(EdtSearch, &QLineEdit::textChanged, this, &TWzDbLookupForm::EdtSearchChange);
    // The signals activated and clicked come from the user alone. The setCurrentIndex() and
    // setChecked() calls in this class therefore do not run these handlers, several of which clear
    // the search text.
    connect(cboDangTim, &QComboBox::activated, this, &TWzDbLookupForm::cboDangTimChange);
    connect(CboField, &QComboBox::activated, this, &TWzDbLookupForm::CboFieldChange);
    connect(chkFindPos, &QCheckBox::clicked, this, &TWzDbLookupForm::chkFindPosClick);
    connect(chkFindAllField, &QCheckBox::clicked, this, &TWzDbLookupForm::chkFindPosClick);
    connect(cxButton1, &QPushButton::clicked, this, &TWzDbLookupForm::choose);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(GrdLookupDBTableView1, &QAbstractItemView::doubleClicked, this, &TWzDbLookupForm::choose);
}

void TWzDbLookupForm::prepareFromLookup() {
    // Dereferenced without a check: the lookup must have a table before the dialog is built.
    TWzKbmMemTable& table = *lookup_.LookupDataSet.table;
    setWindowTitle(lookup_.FormCapTion);
    SrcLookup->SetDataSet(lookup_.LookupDataSet);
    SrcLuLu->SetDataSet(lookup_.LuLuDataSet);
    GrdLookup->SetDataSource(SrcLookup);
    nvg->SetDataSource(SrcLookup);
    if (!lookup_.DataReadOnly)
        GrdLookupDBTableView1->setSelectionBehavior(QAbstractItemView::SelectItems);

    // The index follows the order in which buildControls() adds the items: 0 filters, 1 navigates.
    cboDangTim->setCurrentIndex(findStyle_ == TWzFindStyle::fsNavigate ? 1 : 0);
    chkFindPos->setChecked(findMode_ == TWzFindMode::fmAnyPos);
    lblSearch->setText(QStringLiteral("Tìm ") + lookup_.lblSearchCation);

    int searchIndex = 0;
    for (int i = 0; i < table.FieldCount(); ++i) {
        const FieldDef& field = table.FieldDefs()[static_cast<std::size_t>(i)];
        // The caption is what the user sees; the field name travels as item data, and
        // CboFieldChange() and FormShow() read it back from there.
        CboField->addItem(FieldCaption(field), QString::fromStdString(field.name));
        if (field.nameIs(searchField_.toStdString()))
            searchIndex = i;
    }
    // When no field bears the lookup's search field name, the first one is selected, and
    // FormShow() then takes that one as the search field.
    CboField->setCurrentIndex(table.FieldCount() > 0 ? searchIndex : -1);

    // A start text that begins no code would show an empty list: start with every row instead.
    QString start = lookup_.SearchValue;
    const int field = searchColumn();
    // With codes 111 and 112 a start text of 11 is kept, while 15 is cleared. A lookup that
    // searches by STT_REC0 keeps its text without this test.
    if (searchField_.compare(QLatin1String("STT_REC0"), Qt::CaseInsensitive) != 0 && field >= 0 &&
        !anyRowStartsWith(table, field, start))
        start.clear();
    EdtSearch->setText(start);
    selectTableRow();

    // The grid offers neither adding nor editing; rows come only through the lookup's dialogs.
    const bool canEdit = !lookup_.DataReadOnly;
    nvg->setVisible(canEdit);
    if (lookup_.LookupType == 5)
        nvg->SetVisibleButtons({nbInsert});
    if (lookup_.LookupType == 1) {
        // The two parent columns show when DMSTT_ME holds more than blanks.
        const bool parents = !lookup_.DMSTT_ME.trimmed().isEmpty();
        for (const char* name : {"MA_HIEU1", "TEN_HIEU1"})
            if (int c = table.FindField(name); c >= 0)
                GrdLookupDBTableView1->setColumnHidden(c, !parents);
        // Hidden first, then one may come back: DVT when Loai_nh is 1, NHOM_TN when it is 3. A
        // hidden column also drops out of the search over all columns, which works on
        // VisibleColumns().
        for (const char* name : {"STT_NH1", "STT_NH", "DVT", "NHOM_TN"})
            if (int c = table.FindField(name); c >= 0)
                GrdLookupDBTableView1->setColumnHidden(c, true);
        if (int c = table.FindField("DVT"); c >= 0 && lookup_.Loai_nh == 1)
            GrdLookupDBTableView1->setColumnHidden(c, false);
        if (int c = table.FindField("NHOM_TN"); c >= 0 && lookup_.Loai_nh == 3)
            GrdLookupDBTableView1->setColumnHidden(c, false);
    }
}

// Callers take a negative result as no such column: the search leaves it out, and the current cell
// falls back to column 0.
int TWzDbLookupForm::searchColumn() const {
    return SrcLookup->FieldColumn(searchField_.toStdString());
}

void TWzDbLookupForm::FormShow() {
    // Takes the style and field from the combo boxes, so what is searched agrees with what they
    // show.
    findStyle_ = cboDangTim->currentIndex() == 1 ? TWzFindStyle::fsNavigate : TWzFindStyle::fsFilter;
    const QString field = CboField->currentData().toString();
    if (!field.isEmpty())
        searchField_ = field;
    EdtSearch->setFocus();
    // With the text selected, the first key replaces it; otherwise the cursor stands at the end
    // and typing continues the start text.
    if (lookup_.AutoSelect)
        EdtSearch->selectAll();
    else
        EdtSearch->end(false);
    // The start text was set before the box had the focus, and a tick without the focus applies no
    // filter, so the delay is started once more.
    if (!EdtSearch->text().isEmpty())
        EdtSearchChange();
}

// Each change starts the delay from zero, so a tick comes when typing has paused.
void TWzDbLookupForm::EdtSearchChange() {
    Timer1->stop();
    Timer1->setInterval(windowTitle().isEmpty() ? kTypeAheadNoCaptionMs : kTypeAheadMs);
    Timer1->start();
}

void TWzDbLookupForm::Timer1Timer() {
    // If the focus has left the box by the time of the tick, applySearch() removes the filter and
    // shows every row.
    applySearch(EdtSearch->hasFocus());
}

// The search of one timer tick: under filter style the rows are filtered anew while the search box has the
// focus and holds text; under navigate style the grid moves to the first row that starts with the text.
void TWzDbLookupForm::applySearch(bool searchBoxFocused) {
    const QString text = EdtSearch->text();
    const bool filter = findStyle_ == TWzFindStyle::fsFilter;
    std::vector<int> columns;
    // The columns matter to the filter alone; navigating compares just the search column.
    if (chkFindAllField->isChecked())
        columns = GrdLookupDBTableView1->VisibleColumns();
    else if (searchColumn() >= 0)
        columns = {searchColumn()};
    // An empty text, a box without the focus and the navigate style each end with an empty search,
    // which shows all rows.
    if (text.isEmpty() || !searchBoxFocused || !filter) {
        GrdLookup->Proxy()->SetSearch({}, {}, findMode_);
    } else {
        GrdLookup->Proxy()->SetSearch(text, columns, findMode_);
    }
    if (!text.isEmpty() && searchBoxFocused && !filter) {
        // The filter was lifted above, so this scans the full list in its shown order. For 11 over
        // 101, 110, 112 it stops at 110. The match is at the start of the cell whatever findMode_
        // says, and without a match the current row stays.
        const QString wanted = LookupMatch::SearchForm(text);
        QAbstractItemModel* shown = GrdLookupDBTableView1->model();
        for (int row = 0; row < shown->rowCount() && searchColumn() >= 0; ++row) {
            const QString cell = shown->index(row, searchColumn()).data().toString();
            if (LookupMatch::TextMatches(cell, wanted, TWzFindMode::fmFirstPos)) {
                GrdLookupDBTableView1->setCurrentIndex(shown->index(row, searchColumn()));
                break;
            }
        }
    }
    ensureCurrentRow();
}

void TWzDbLookupForm::cboDangTimChange(int index) {
    if (index == 1) {
        findStyle_ = TWzFindStyle::fsNavigate;
        findMode_ = TWzFindMode::fmFirstPos;
        // The tick is not restored on the way back: after navigating, the filter style starts with
        // matches at the beginning of the text until the user ticks the box again.
        chkFindPos->setChecked(false);
    } else {
        findStyle_ = TWzFindStyle::fsFilter;
        findMode_ = chkFindPos->isChecked() ? TWzFindMode::fmAnyPos : TWzFindMode::fmFirstPos;
        ResetFilter();
    }
    // The focus is on the combo box at this moment; passing true lets the text left from before
    // take effect at once under the navigate style.
    applySearch(true);
}

void TWzDbLookupForm::chkFindPosClick() {
    // Serves both check boxes. Matching at any position needs the tick and the filter style
    // together.
    findMode_ = chkFindPos->isChecked() && findStyle_ == TWzFindStyle::fsFilter ? TWzFindMode::fmAnyPos
                                                                                : TWzFindMode::fmFirstPos;
    ResetFilter();
}

void TWzDbLookupForm::ResetFilter() {
    // Clearing a non-empty box also starts the timer through textChanged; the direct SetSearch()
    // shows the rows without waiting for that tick.
    EdtSearch->clear();
    GrdLookup->Proxy()->SetSearch({}, {}, findMode_);
    ensureCurrentRow();
}

void TWzDbLookupForm::CboFieldChange(int index) {
    if (index < 0) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Không có để tìm"), MsgType::Information, MsgButtons::Ok);
        return;
    }
    searchField_ = CboField->itemData(index).toString();
    // The old filter is lifted by the timer tick that this change of text sets off, not right
    // here.
    EdtSearch->clear();
}

void TWzDbLookupForm::ensureCurrentRow() {
    QAbstractItemModel* shown = GrdLookupDBTableView1->model();
    // A filter can remove the row that was current. Enter and the buttons work on the current row,
    // so the first shown row takes its place.
    if (shown->rowCount() > 0 && !GrdLookupDBTableView1->currentIndex().isValid())
        GrdLookupDBTableView1->setCurrentIndex(shown->index(0, std::max(searchColumn(), 0)));
}

void TWzDbLookupForm::selectTableRow() {
    // The table's row may be filtered out of the grid, which gives a negative row here;
    // ensureCurrentRow() then settles on a shown one.
    const int row = GrdLookup->ViewRow(SrcLookup->CurrentRow());
    if (row >= 0)
        GrdLookupDBTableView1->setCurrentIndex(
            GrdLookupDBTableView1->model()->index(row, std::max(searchColumn(), 0)));
    ensureCurrentRow();
}

void TWzDbLookupForm::moveCurrent(int delta) {
    QAbstractItemModel* shown = GrdLookupDBTableView1->model();
    // Stops at the ends: from row 3 of 5, a step of 10 gives 13, cut to 4. Without a current row
    // the start is -1, so one step down lands on row 0.
    const int row = std::clamp(GrdLookupDBTableView1->currentIndex().row() + delta, 0, shown->rowCount() - 1);
    if (row >= 0)
        GrdLookupDBTableView1->setCurrentIndex(shown->index(row, std::max(searchColumn(), 0)));
}

// An empty list chooses nothing: the pick list stays open rather than return some other row.
void TWzDbLookupForm::choose() {
    const int row = GrdLookup->SourceRow(GrdLookupDBTableView1->currentIndex().row());
    if (row < 0)
        return;
    // Stored before accept() and as a row of the source model, so it does not depend on the filter
    // in force.
    chosenRow_ = row;
    accept();
}

void TWzDbLookupForm::CustomeDoEdit(int editMode) {
    TWzKbmMemTable& table = *lookup_.LookupDataSet.table;
    if (editMode == 2) {
        const int row = GrdLookup->SourceRow(GrdLookupDBTableView1->currentIndex().row());
        if (row < 0)
            return;
        // The dialogs work on the table's current record, which browsing has not moved. Record
        // numbers start at 1, so source row 4 is record 5.
        table.SetRecNo(row + 1);
    }
    switch (lookup_.LookupType) {
    case 1:
        TDmEditOneForm::Run(lookup_, editMode, this);
        break;
    case 2:
        TDmTteEditOneForm::Run(lookup_.LookupDataSet, editMode, this);
        break;
    case 3:
        TDmDtttEditOneForm::Run(lookup_.LookupDataSet, editMode, this);
        break;
    case 4:
        TDmCtEditOneForm::Run(lookup_.LookupDataSet, editMode, this);
        break;
    case 5:
        // This type can add but not edit, in line with its single navigator button.
        if (editMode == 1)
            TDmCtgsEditOneForm::Run(lookup_.LookupDataSet, lookup_.LuLuDataSet, this);
        break;
    case 11:
        if (lookup_.OnDoEdit)
            lookup_.OnDoEdit(editMode);
        break;
    default:
        break;
    }
    // The dialog may have added a row or moved the table, so the grid goes to the table's current
    // row.
    selectTableRow();
}

bool TWzDbLookupForm::FormKeyDown(QKeyEvent* event) {
    const int key = event->key();
    QWidget* focus = focusWidget();
    const bool inSearch = focus == EdtSearch;
    const bool inGrid = focus == GrdLookupDBTableView1;
    if (key == Qt::Key_Escape)
        return true;
    if (isEnter(key) && (inSearch || inGrid)) {
        choose();
        return true;
    }
    // The focus stays in the search box while the grid's row moves, so the user can go on typing.
    if (inSearch && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        moveCurrent(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (inSearch && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // A page is the number of rows that fit: 300 pixels at 24 a row give 12. The inner max
        // keeps the divisor above zero, and the outer one moves at least one row when the grid is
        // lower than a row.
        const int page =
            std::max(GrdLookupDBTableView1->viewport()->height() /
                         std::max(GrdLookupDBTableView1->verticalHeader()->defaultSectionSize(), 1),
                     1);
        moveCurrent(key == Qt::Key_PageDown ? page : -page);
        return true;
    }
    // The navigator is hidden for a read-only lookup, and F3 and F4 are then left unhandled like
    // any other key.
    const bool hooksShown = !nvg->isHidden();
    if (key == Qt::Key_F4 && hooksShown) {
        RunUserAction([this] { CustomeDoEdit(1); });
        return true;
    }
    if (key == Qt::Key_F3 && hooksShown && lookup_.LookupType != 5) {
        RunUserAction([this] { CustomeDoEdit(2); });
        return true;
    }
    return false;
}
