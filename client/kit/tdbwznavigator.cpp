/*
 * Runs a row of buttons over a TWzMemTableModel and keeps their enabling in step with it. Signals
 * of the source reach applyRules, which takes a NavigatorState snapshot, lets NavigatorRules fill
 * enabled_ and copies the result to the buttons. A click goes to BtnClick, which commits open
 * editors, may ask the save question through CheckEdit, and then runs the form's handler or
 * defaultAction. The text tables, buttons_, handlers_ and enabled_ share TWZNavigateBtn as their
 * index, so a change to that enum touches them all.
 */
#include "tdbwznavigator.h"

#include "msgbox.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"
#include "useraction.h"
#include "waitnote.h"
#include "wzinput.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>

namespace {

struct ButtonText {
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap glyph;
};

// Marks the buttons that get no icon; the constructor of TWZNavButton tests for it before asking
// the style for a pixmap.
constexpr QStyle::StandardPixmap kNoGlyph = QStyle::SP_CustomBase;

// Rows are looked up by button index, so their order must follow TWZNavigateBtn. Swapping two rows
// gives two buttons each other's caption, hint and icon without a compile error. The strings are
// read as UTF-8.
const std::array<ButtonText, kNavButtonCount> kTexts = {{
    {"Phụ cấp", "Nhập phụ cấp", kNoGlyph},
    {"Giảm trừ", "Nhập các khoản giảm trừ", kNoGlyph},
    {"T.nhập khác", "Nhập các khoản thu nhập khác", kNoGlyph},
    {"Đầ&u", "Đầu", QStyle::SP_MediaSkipBackward},
    {"&Trước", "Trước", QStyle::SP_MediaSeekBackward},
    {"&Sau", "Sau", QStyle::SP_MediaSeekForward},
    {"&Cuối", "Cuối", QStyle::SP_MediaSkipForward},
    {"&Chép", "Chép dữ liệu và thêm mới", QStyle::SP_FileDialogContentsView},
    {"Theo Lô", "Chép dữ liệu và nhập theo lô", kNoGlyph},
    {"&Mới (F4)", "Thêm mới", QStyle::SP_FileIcon},
    {"&Dòng Ctừ", "Dòng chứng từ", QStyle::SP_FileDialogNewFolder},
    {"Sửa (F3)", "Sửa", QStyle::SP_FileDialogDetailedView},
    {"&Xóa", "Xóa", QStyle::SP_TrashIcon},
    {"&Ghi (F2)", "Ghi", QStyle::SP_DialogSaveButton},
    {"Phục hồi", "Hủy bỏ", QStyle::SP_DialogCancelButton},
    {"Làm mới", "Làm mới", QStyle::SP_BrowserReload},
    {"Danh sách", "Danh sách", QStyle::SP_FileDialogListView},
    {"Tìm", "Tìm kiếm", QStyle::SP_FileDialogContentsView},
    {"Xem", "Xem trước khi in", QStyle::SP_FileDialogInfoView},
    {"In", "In", QStyle::SP_ComputerIcon},
    {"Kết xuất XML", "Kết xuất file XML", kNoGlyph},
    {"Thoát", "Thoát", QStyle::SP_DialogCloseButton},
    {"Đánh dấu", "Set bookmark", QStyle::SP_DialogApplyButton},
    {"Di chuyển", "Goto bookmark", QStyle::SP_ArrowForward},
}};

// Object names in the same index order as kTexts; both lists must change together when a button is
// added.
const char* kButtonNames[kNavButtonCount] = {
    "nbPhuCap",       "nbGiamTru",    "nbTNKhac", "nbFirst",   "nbPrior",       "nbNext",
    "nbLast",         "nbCopyRecord", "nbBatch",  "nbInsert",  "nbNewItem",     "nbEdit",
    "nbDelete",       "nbPost",       "nbCancel", "nbRefresh", "nbList",        "nbSearch",
    "nbPrintPreview", "nbPrint",      "nbExpXML", "nbClose",   "nbSetBookmark", "nbGotoBookMark"};

constexpr int kMinButtonWidth = 20;
constexpr int kMinButtonHeight = 18;
constexpr int kNoticeMs = 500;

// Takes the notice down however the wait ends.
struct NoticeShown {
    explicit NoticeShown(const QString& text) { ShowWaitNote(text); }
    ~NoticeShown() { HideWaitNote(); }
    // A copy would take the notice down a second time from its own destructor, so copying is ruled
    // out.
    NoticeShown(const NoticeShown&) = delete;
    NoticeShown& operator=(const NoticeShown&) = delete;
};

} // namespace

TWZNavButton::TWZNavButton(TWZNavigateBtn index, QWidget* parent) : QToolButton(parent), index_(index) {
    setObjectName(QString::fromLatin1(kButtonNames[index]));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Strong focus lets a button take the focus by click as well as by Tab, so the arrow keys work
    // from the button last clicked.
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(false);
    setMinimumSize(kMinButtonWidth, kMinButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (kTexts[index].glyph != kNoGlyph)
        setIcon(style()->standardIcon(kTexts[index].glyph));
}

QString TDBWZNavigator::DefaultCaption(TWZNavigateBtn button) {
    return QString::fromUtf8(kTexts[button].caption);
}

QString TDBWZNavigator::DefaultHint(TWZNavigateBtn button) {
    return QString::fromUtf8(kTexts[button].hint);
}

TDBWZNavigator::TDBWZNavigator(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("DBWZNavigator1"));
    setFrameShape(QFrame::NoFrame);
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    enabled_.fill(true);
    for (int i = 0; i < kNavButtonCount; ++i) {
        const auto index = static_cast<TWZNavigateBtn>(i);
        auto* button = new TWZNavButton(index, this);
        // The bar sees each button's key presses before the button does, which is how eventFilter
        // gets the arrow keys.
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this,
                [this, index] { RunUserAction([&] { BtnClick(index); }); });
        layout_->addWidget(button);
        buttons_[index] = button;
    }
    // These three calls walk the whole of buttons_, so they must come after the loop that fills
    // it.
    SetVisibleButtons(visible_);
    applyTexts();
    applyRules(true, true);
}

void TDBWZNavigator::SetDataSource(TWzMemTableModel* source) {
    // Without this the old source would go on driving the buttons after the bar has moved to
    // another one.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // Row moves and content changes rerun just the data rules, and a state change just the
        // editing rules. A replaced data set or a destroyed source goes to activeChanged for a
        // full run.
        auto data = [this] { applyRules(true, false); };
        connect(source_, &TWzMemTableModel::currentRowChanged, this, data);
        connect(source_, &QAbstractItemModel::dataChanged, this, data);
        connect(source_, &QAbstractItemModel::rowsInserted, this, data);
        connect(source_, &QAbstractItemModel::rowsRemoved, this, data);
        connect(source_, &QAbstractItemModel::modelReset, this, data);
        connect(source_, &TWzMemTableModel::stateChanged, this, [this] { applyRules(false, true); });
        connect(source_, &TWzMemTableModel::dataSetChanged, this, &TDBWZNavigator::activeChanged);
        // Qt clears a QPointer before it emits destroyed, so source_ is already null here and the
        // bar falls into its closed state.
        connect(source_, &QObject::destroyed, this, &TDBWZNavigator::activeChanged);
    }
    activeChanged();
}

NavigatorState TDBWZNavigator::currentState() const {
    NavigatorState s;
    // A disabled bar counts as closed, and the remaining fields then keep their defaults; the
    // table must not be touched before this test, as there may be none.
    s.open = isEnabled() && source_ && source_->Active();
    if (!s.open)
        return s;
    const TWzKbmMemTable& table = *source_->DataSet();
    s.modifiable = source_->CanModify();
    s.empty = table.IsEmpty();
    // Row numbers count from 1. With three rows, row 1 sets atFirstRow and row 3 sets atLastRow;
    // with a single row both are set.
    s.atFirstRow = table.RecNo() <= 1;
    s.atLastRow = table.RecNo() >= table.RecordCount();
    s.editing = source_->Editing();
    // A row can be posted locally and still wait for the server. That applies to a client query
    // only, so for other tables this stays false.
    s.rowPending = source_->ClientQuery() && table.UpdateStatus() != RowStatus::Unmodified;
    s.deleteDisabled = deleteDisabled_;
    s.insertDisabled = insertDisabled_;
    s.bookmarkHeld = bookmark_.has_value();
    return s;
}

// Runs the rules; when the data set opened or closed since the last run, both (or the closed rule).
void TDBWZNavigator::applyRules(bool data, bool editing) {
    const NavigatorState s = currentState();
    if (!s.open) {
        // The bookmark is a bare row number and means nothing once the data set is closed.
        bookmark_.reset();
        NavigatorRules::ApplyClosed(enabled_);
    } else if (!wasOpen_) {
        // The first run after opening ignores the two flags, because the closed rules have left no
        // valid base for a partial update.
        NavigatorRules::ApplyAll(enabled_, s);
    } else {
        if (data)
            NavigatorRules::ApplyData(enabled_, s);
        if (editing)
            NavigatorRules::ApplyEditing(enabled_, s);
    }
    wasOpen_ = s.open;
    for (int i = 0; i < kNavButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setEnabled(enabled_[static_cast<std::size_t>(i)]);
}

void TDBWZNavigator::activeChanged() {
    // Pretending the bar was closed forces the full rules, even when one open data set is
    // exchanged for another and no closed state is seen in between.
    wasOpen_ = false;
    applyRules(true, true);
}

void TDBWZNavigator::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // currentState() reads isEnabled(), so the rules have to run again when the bar is enabled or
    // disabled.
    if (event->type() == QEvent::EnabledChange)
        activeChanged();
}

void TDBWZNavigator::SetVisibleButtons(TButtonSet buttons) {
    visible_ = buttons;
    for (int i = 0; i < kNavButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setHidden(!visible_.contains(static_cast<TWZNavigateBtn>(i)));
    // The minimum size grows along the bar's direction: five shown buttons need 100 x 18
    // horizontally and 20 x 90 vertically. Counting at least one keeps the size above zero when
    // the set is empty.
    const int count = std::max(visible_.count(), 1);
    if (layout_->direction() == QBoxLayout::LeftToRight)
        setMinimumSize(count * kMinButtonWidth, kMinButtonHeight);
    else
        setMinimumSize(kMinButtonWidth, count * kMinButtonHeight);
}

void TDBWZNavigator::SetDeleteDisabled(bool on) {
    deleteDisabled_ = on;
    applyRules(true, false);
}

void TDBWZNavigator::SetInsertDisabled(bool on) {
    insertDisabled_ = on;
    applyRules(true, false);
}

void TDBWZNavigator::SetPostDisabled(bool on) {
    postDisabled_ = on;
    applyRules(true, false);
}

void TDBWZNavigator::SetCaptions(const QStringList& captions) {
    captions_ = captions;
    applyTexts();
}

void TDBWZNavigator::SetHints(const QStringList& hints) {
    hints_ = hints;
    applyTexts();
}

void TDBWZNavigator::SetShowCaption(bool on) {
    showCaption_ = on;
    applyTexts();
}

void TDBWZNavigator::SetOrientation(Qt::Orientation orientation) {
    layout_->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The minimum size depends on the direction, so it is worked out again after the turn.
    SetVisibleButtons(visible_);
}

// Lists may be shorter than the bar or have gaps. With captions {"", "A"}, button 0 keeps its
// default, button 1 shows "A" and the rest keep theirs. Hiding captions empties the text but
// leaves the hints.
void TDBWZNavigator::applyTexts() {
    for (int i = 0; i < kNavButtonCount; ++i) {
        const auto index = static_cast<TWZNavigateBtn>(i);
        QString caption =
            i < captions_.size() && !captions_[i].isEmpty() ? captions_[i] : DefaultCaption(index);
        QString hint = i < hints_.size() && !hints_[i].isEmpty() ? hints_[i] : DefaultHint(index);
        buttons_[index]->setText(showCaption_ ? caption : QString());
        buttons_[index]->setToolTip(hint);
    }
}

QString TDBWZNavigator::VersionText() const {
    // Each byte is one part: 0x01000000 gives 1, 0, 0, 0. The top part needs no mask because the
    // shift leaves just eight bits.
    const std::uint32_t v = Version();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

void TDBWZNavigator::SetOnBtn(TWZNavigateBtn button, ButtonHandler handler) {
    handlers_[button] = std::move(handler);
}

bool TDBWZNavigator::HasOnBtn(TWZNavigateBtn button) const {
    return static_cast<bool>(handlers_[button]);
}

bool TDBWZNavigator::IsUsable(TWZNavigateBtn button) const {
    // isHidden() asks about the button's own setting, not whether the window is on screen, so the
    // answer also holds before the form is shown.
    return !buttons_[button]->isHidden() && buttons_[button]->isEnabled();
}

void TDBWZNavigator::BtnClick(TWZNavigateBtn button) {
    // Text still in a cell editor must reach the row first, or CheckEdit and the action would work
    // on the old values.
    if (source_)
        source_->CommitEditors();
    if (source_ && source_->Active()) {
        if (BeforeAction)
            BeforeAction(button);
        // Yes and No let the action go on after the row was saved or dropped. Cancel leaves at
        // once, so neither the action nor AfterAction nor OnClick runs; an exception from the save
        // has the same effect.
        if (NavigatorRules::IsGuarded(button, HasOnBtn(button)) && CheckEdit() == MsgResult::Cancel)
            return;
        if (HasOnBtn(button))
            handlers_[button]();
        else
            defaultAction(button);
        if (AfterAction) {
            // The editing rules run before AfterAction so that it finds the buttons up to date,
            // and again after it because it may change the state itself.
            applyRules(false, true);
            AfterAction(button);
            applyRules(false, true);
        }
    } else if (button == nbClose) {
        // A form must stay closable when its data set could not be opened.
        if (HasOnBtn(nbClose))
            handlers_[nbClose]();
        else
            closeParentForm();
    }
    // Also reached without an open data set: a click on nbNext then moves nothing but still
    // reports here.
    if (OnClick) {
        OnClick(button);
        applyRules(false, true);
    }
}

int TDBWZNavigator::CheckEdit() {
    // Cleared first, so that a call with nothing to ask does not leave the previous answer in
    // LastCheckEdit().
    lastCheckEdit_ = 0;
    if (!source_ || !source_->Active())
        return 0;
    source_->CommitEditors();
    TWzKbmMemTable& table = *source_->DataSet();
    // Two cases count as unsaved: a row still in edit, and a row of a client query that was posted
    // but whose change has not been sent.
    const bool pending =
        source_->Editing() || (source_->ClientQuery() && table.UpdateStatus() != RowStatus::Unmodified);
    if (!pending)
        return 0;
    int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                        MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
    if (answer != MsgResult::Yes && answer != MsgResult::No)
        answer = MsgResult::Cancel; // a box closed without an answer leaves everything as it is
    // Stored before the save runs, so LastCheckEdit() holds the user's answer even when saving
    // throws.
    lastCheckEdit_ = answer;
    if (answer == MsgResult::Yes) {
        // The same choice as a click on Post, so a form's own save also serves the question. If it
        // throws, the exception leaves CheckEdit and the caller's action is not carried out.
        if (HasOnBtn(nbPost))
            handlers_[nbPost]();
        else
            saveRow();
    } else if (answer == MsgResult::No) {
        if (OnDataCancel)
            OnDataCancel();
        else
            table.Cancel();
    }
    return answer;
}

void TDBWZNavigator::defaultAction(TWZNavigateBtn button) {
    // Dereferences source_ without a test; BtnClick comes here only after it has found the source
    // active.
    TWzKbmMemTable& table = *source_->DataSet();
    switch (button) {
    case nbFirst:
        table.First();
        break;
    case nbPrior:
        table.Prior();
        break;
    case nbNext:
        table.Next();
        break;
    case nbLast:
        table.Last();
        break;
    case nbInsert:
        table.Append();
        focusIfPossible(focusControl_);
        break;
    case nbEdit:
        table.Edit();
        focusIfPossible(focusControl_);
        break;
    case nbDelete:
        deleteRow();
        break;
    case nbPost:
        saveRow();
        break;
    case nbCancel:
        table.Cancel();
        break;
    case nbRefresh:
        refresh();
        break;
    case nbClose:
        closeParentForm();
        break;
    case nbSetBookmark:
        bookmark_ = table.RecNo();
        // Setting bookmark_ changes nothing in the model, so no signal would update the buttons;
        // the rules are run by hand.
        applyRules(true, false);
        break;
    case nbGotoBookMark:
        if (bookmark_) {
            const int recNo = *bookmark_;
            // A bookmark serves one jump. It is cleared before the move, so rules that run during
            // the move already see it gone.
            bookmark_.reset();
            table.SetRecNo(recNo);
        }
        applyRules(true, false);
        break;
    default:
        break; // the other buttons act only through the form's handlers
    }
}

// Post, then send to the server. A refused save reopens the row for editing, so that nothing is lost and
// the change is still pending when the user closes or moves on.
void TDBWZNavigator::saveRow() {
    TWzKbmMemTable& table = *source_->DataSet();
    // CheckEdit also calls this for a row that is posted but not yet sent, so an edit is opened
    // before Post.
    table.Edit();
    table.Post();
    if (TWzClientQuery* query = source_->ClientQuery()) {
        try {
            query->ApplyUpdates();
        } catch (...) {
            // An empty table has no row to reopen. In both cases the error goes on to the caller,
            // and the notice below is not shown.
            if (!table.IsEmpty())
                table.Edit();
            throw;
        }
    }
    {
        // The block limits the notice's life: it is taken down before the focus moves.
        NoticeShown notice(QStringLiteral("Đã thực hiện xong"));
        PauseWithMessages(kNoticeMs);
    }
    // Leaves the user on the insert button, ready for the next row, unless that button is hidden
    // or disabled.
    focusIfPossible(buttons_[nbInsert]);
}

void TDBWZNavigator::deleteRow() {
    // Only a clear Yes deletes: a box closed without an answer keeps the row.
    if (confirmDelete_ && MsgBox(MsgDefault::No, QStringLiteral("Có chắc chắn xóa không?"),
                                 MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // The row goes from the local table first, then a client query sends the deletion. A source
    // without a query is finished after the first step.
    source_->DataSet()->Delete();
    if (TWzClientQuery* query = source_->ClientQuery())
        query->ApplyUpdates();
}

void TDBWZNavigator::refresh() {
    TWzClientQuery* query = source_->ClientQuery();
    if (!query || !query->Connection())
        return;
    // The position is read before Fetch replaces the rows. It is a number, not a key: from row 5
    // the cursor returns to place 5, even if another record stands there now.
    const int recNo = query->RecNo();
    query->Fetch();
    query->SetRecNo(recNo);
}

void TDBWZNavigator::closeParentForm() {
    // Looks at the direct parent alone. For a bar placed inside a panel the default Close does
    // nothing, so such a form has to bind nbClose itself.
    if (QWidget* parent = parentWidget(); parent && parent->isWindow())
        parent->close();
}

void TDBWZNavigator::focusIfPossible(QWidget* widget) {
    // A null widget is accepted, as focusControl_ may never have been set or its control may be
    // gone.
    if (widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
        widget->setFocus();
}

bool TDBWZNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<TWZNavButton*>(watched);
        if (button && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            const int step = key == Qt::Key_Right ? 1 : -1;
            // Walks past hidden buttons in the arrow's direction. From nbNext (5) with nbLast (6)
            // hidden, Right lands on nbCopyRecord (7) if that is shown.
            for (int i = button->Index() + step; i >= 0 && i < kNavButtonCount; i += step) {
                if (!buttons_[static_cast<std::size_t>(i)]->isHidden()) {
                    buttons_[static_cast<std::size_t>(i)]->setFocus();
                    break;
                }
            }
            // Consumed even at the end of the bar, where no button was found; otherwise the
            // button's own arrow handling would move the focus.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

TWzMemTableModel* TDBWZNavigator::DataSource() const {
    // Null until a source is set, and again after that source has been destroyed.
    return source_;
}
