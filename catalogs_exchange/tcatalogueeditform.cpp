/*
 * Edits one shared catalogue query through boxes that are built, bound and validated as a
 * descriptor says. Values travel from query_ through the model dsedit2 and mapper_ into the boxes,
 * and back when a box is committed; lookups write accepted codes through setField. Post validates
 * the record and then either creates a new national unit with it or posts it and sends it through
 * resolve. refused_ links the failed save to the way out: resolve or createSubordinate sets it, a
 * data change clears it, and Close reads it. done drops what is still pending, because other forms
 * use the same query.
 */
#include "tcatalogueeditform.h"

#include "boxdelegate.h"
#include "cataloguerecordcheck.h"
#include "choicegroup.h"
#include "eabort.h"
#include "lettervalidator.h"
#include "msgbox.h"
#include "newsubordinateunit.h"
#include "tdbwznavigator.h"
#include "tthdmdf.h"
#include "tviewtimform.h"
#include "twzclientquery.h"
#include "twzcodeboxlink.h"
#include "twzcursorlink.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "uppercasevalidator.h"
#include "waitnote.h"
#include "wzinput.h"

#include <QDataWidgetMapper>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// How long the "done" note stays up after a save, in milliseconds.
constexpr int kDoneNoteMs = 300;

QString boxName(const QString& field) {
    return QStringLiteral("txt") + field;
}

// Switching windows or opening a popup also moves the focus, though the user has not left the box
// for another one. The cast needs a focus event, so callers test the event type first.
bool leftByOtherWindow(QEvent* event) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

// The descriptor is kept by reference and has to outlive the form. The order of the steps matters:
// the query is fetched and set on dsedit2 before buildBoxes, which asks the model for the column
// of each field, and the boxes exist before bindLookups looks them up.
TCatalogueEditForm::TCatalogueEditForm(const CatalogueDescriptor& descriptor, QWidget* parent)
    : TbaseEditForm(parent), descriptor_(descriptor), dm_(THDMDF()), query_(dm_.*descriptor.query) {
    setObjectName(descriptor.objectName);
    setWindowTitle(descriptor.caption);
    resize(620, descriptor.page.isEmpty() ? 300 : 330);
    if (!descriptor.baseKeys)
        setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);

    query_.Fetch();
    // Only the first lookup is tested, so a descriptor with a ParentItem lookup has to list it
    // first to get this call.
    if (descriptor.lookups.size() && descriptor.lookups.front().kind == CatalogueLookupKind::ParentItem)
        dm_.SetFldFlag(query_);
    for (auto source : descriptor.reopened)
        (dm_.*source).Fetch();
    reopenParents();
    dsedit2->SetDataSet(&query_);

    buildBoxes();
    bindLookups();

    DBWZNavigator1->SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbEdit, nbDelete, nbPost, nbList, nbClose});
    DBWZNavigator1->SetOnBtn(nbInsert, [this] { DBWZNavigator1BtnInsert(); });
    DBWZNavigator1->SetOnBtn(nbEdit, [this] { DBWZNavigator1BtnEdit(); });
    DBWZNavigator1->SetOnBtn(nbDelete, [this] { DBWZNavigator1BtnDelete(); });
    DBWZNavigator1->SetOnBtn(nbList, [this] { DBWZNavigator1BtnList(); });
    DBWZNavigator1->SetOnBtn(nbPost, [this] { DBWZNavigator1BtnPost(); });
    if (descriptor.enableEdits) {
        DBWZNavigator1->AfterAction = [this](TWZNavigateBtn button) { DBWZNavigator1AfterAction(button); };
        EnableEdits(false);
    }
    connect(dsedit2, &TWzMemTableModel::currentRowChanged, this, [this] { showBlockName(); });
    // Once the record changes, it is no longer the one the server refused, so Close goes back to
    // the base form's handling.
    connect(dsedit2, &QAbstractItemModel::dataChanged, this, [this] { refused_ = false; });
    showBlockName();
}

// The grid has labels in column 0, boxes in column 1 and spare width in column 2, which holds
// either the rest of a wide box or a second box on the same row.
void TCatalogueEditForm::buildBoxes() {
    auto* area = new QWidget;
    auto* grid = new QGridLayout(area);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(static_cast<int>(descriptor_.boxes.size()) + 1, 1);
    if (descriptor_.page.isEmpty()) {
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(area);
    } else {
        auto* pages = new QTabWidget(ClientArea());
        pages->setObjectName(QStringLiteral("PageControl1"));
        pages->addTab(area, descriptor_.page);
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(pages);
    }

    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(dsedit2);
    mapper_->setItemDelegate(new TBoxDelegate(mapper_));
    int row = 0;
    QWidget* previous = nullptr;
    for (const CatalogueBox& box : descriptor_.boxes) {
        const QString field = box.field ? QString::fromLatin1(box.field) : QString();
        QWidget* widget = nullptr;
        if (box.kind == CatalogueBoxKind::Choice) {
            auto* group = new TChoiceGroup(box.label, box.choices, 2, area);
            // Submitting on each change stores the choice at once, without waiting for the focus
            // to leave the group.
            connect(group, &TChoiceGroup::valueChanged, mapper_, &QDataWidgetMapper::submit);
            grid->addWidget(group, row, 1, 1, 2);
            widget = group;
        } else {
            auto* edit = new QLineEdit(area);
            widget = edit;
            // textEdited fires for the user's typing but not for setText, so loading another
            // record into the boxes does not start an edit.
            connect(edit, &QLineEdit::textEdited, this, &TCatalogueEditForm::startEditByTyping);
            switch (box.kind) {
            case CatalogueBoxKind::Code:
                edit->setValidator(new UpperCaseValidator(edit));
                edit->setMaximumWidth(140);
                break;
            case CatalogueBoxKind::Letter:
            case CatalogueBoxKind::Digit:
                edit->setValidator(new LetterValidator(box.allowed, edit));
                edit->setMaxLength(1);
                edit->setMaximumWidth(40);
                break;
            case CatalogueBoxKind::ReadOnly:
                edit->setReadOnly(true);
                edit->setFocusPolicy(Qt::NoFocus);
                break;
            default:
                break;
            }
            // Zero means the descriptor sets no limit. A positive length overrides the single
            // character set above for Letter and Digit boxes.
            if (box.maxLength > 0)
                edit->setMaxLength(box.maxLength);
            if (box.maxLength > 0 && box.maxLength <= 10)
                edit->setMaximumWidth(140);
            // The previous box has already moved row on, so it is stepped back: after a box on row
            // 3 row is 4, becomes 3 here, and the increment at the end makes it 4 again. Such a
            // box gets no label, cannot come first and needs a one-column box before it.
            if (box.beside) {
                --row;
                grid->addWidget(edit, row, 2);
            } else {
                auto* label = new QLabel(box.label, area);
                label->setBuddy(edit);
                grid->addWidget(label, row, 0);
                // A Text box with maxLength 10 stays in column 1; with 11, or with 0 for no limit,
                // it spans columns 1 and 2.
                const bool narrow =
                    box.kind != CatalogueBoxKind::Text || (box.maxLength > 0 && box.maxLength <= 10);
                grid->addWidget(edit, row, 1, 1, narrow ? 1 : 2);
            }
        }
        if (box.mouseOnly)
            widget->setFocusPolicy(Qt::ClickFocus);
        // A box without a field is the display of the block's name. It is neither mapped nor put
        // in boxes_, so Box() does not find it; showBlockName fills it.
        if (field.isEmpty()) {
            blockName_ = qobject_cast<QLineEdit*>(widget);
            widget->setObjectName(QStringLiteral("txtTEN_KHOI"));
        } else {
            widget->setObjectName(boxName(field));
            // Keys are upper case and Box() converts its argument too, so field names match in any
            // case.
            boxes_[field.toUpper()] = widget;
            // A field the query lacks leaves its box on the form but unbound.
            if (const int column = dsedit2->FieldColumn(box.field); column >= 0)
                mapper_->addMapping(widget, column);
        }
        // The tab chain links only boxes that accept Tab; read-only and mouse-only ones are passed
        // over, and previous stays on the last box that did.
        if (previous && widget->focusPolicy() & Qt::TabFocus)
            setTabOrder(previous, widget);
        if (widget->focusPolicy() & Qt::TabFocus)
            previous = widget;
        ++row;
    }
    new TWzCursorLink(mapper_, dsedit2);
    if (descriptor_.lastBox)
        if (QWidget* last = Box(QString::fromLatin1(descriptor_.lastBox)))
            last->installEventFilter(this);
}

// Gives each code box a lookup in its source query and a link that handles the typed code. A
// lookup whose field has no line edit on this form is skipped. The handlers keep pointers to the
// sources in the data module and to the descriptor's field names, so both have to outlive the
// form.
void TCatalogueEditForm::bindLookups() {
    for (const CatalogueLookup& l : descriptor_.lookups) {
        auto* box = qobject_cast<QLineEdit*>(Box(QString::fromLatin1(l.field)));
        if (!box)
            continue;
        auto* lookup = new TWzLookup(this);
        lookup->LookupDataSet = &(dm_.*l.source);
        lookup->KeyField = QString::fromLatin1(l.keyField);
        lookup->SearchField = lookup->KeyField;
        auto* link = new TWzCodeBoxLink(box, lookup, lookup->KeyField, l.caption);
        link->setObjectName(QStringLiteral("lu") + QString::fromLatin1(l.field));
        const CatalogueLookupKind kind = l.kind;
        const char* field = l.field;
        TWzClientQuery* source = &(dm_.*l.source);
        if (kind == CatalogueLookupKind::ParentItem)
            link->PopupWhenEmpty = false; // an item without parent is a top-level item
        if (kind == CatalogueLookupKind::NationalUnit) {
            nationalUnits_ = lookup;
            box->installEventFilter(this); // the code the box held when it was entered
            link->OnUnknownCode = [this, field, box](const QString& code) {
                unknownUnitCode(field, box, code);
            };
        }
        // Runs when the link accepts a code. The names are read from the source's current row, so
        // the source has to stand on the accepted item by then.
        link->OnAccepted = [this, kind, field, source](const QString& code) {
            switch (kind) {
            case CatalogueLookupKind::NationalUnit:
                setField(field, code.toStdString());
                setField("TEN_HIEU", source->FieldByName("TEN_CQ2").asText());
                break;
            case CatalogueLookupKind::Block:
                setField(field, code.isEmpty() ? Value() : Value(code.toStdString()));
                showBlockName();
                // The block code leads straight on to Post, except when the user is moving
                // backwards and would be thrown forward again.
                if (LastKeyPress != Qt::Key_Up)
                    focusPost();
                break;
            case CatalogueLookupKind::ParentItem:
                setField(field, code.isEmpty() ? Value() : Value(code.toStdString()));
                // Merely passing through the box of a browsed record must not change it, so the
                // parent's name is written only in Edit or Insert state.
                if (query_.Active() && query_.State() != DataSetState::Browse)
                    query_.SetFieldValue("TEN_HIEU1", code.isEmpty()
                                                          ? Value()
                                                          : Value(source->FieldByName("TEN_HIEU").asText()));
                break;
            }
        };
    }
}

QWidget* TCatalogueEditForm::Box(const QString& field) const {
    auto it = boxes_.find(field.toUpper());
    return it == boxes_.end() ? nullptr : it->second;
}

// Touches only the boxes the descriptor marks as toggled; the others keep their state.
void TCatalogueEditForm::EnableEdits(bool enabled) {
    for (const CatalogueBox& box : descriptor_.boxes)
        if (box.toggled && box.field)
            if (QWidget* widget = Box(QString::fromLatin1(box.field)))
                widget->setEnabled(enabled);
}

void TCatalogueEditForm::FormShow() {
    TbaseEditForm::FormShow();
    if (descriptor_.enableEdits)
        EnableEdits(false);
}

void TCatalogueEditForm::done(int result) {
    TbaseEditForm::done(result);
    // A refused record left pending in the shared catalogue would be sent again by the next save of any form.
    if (query_.Active() && query_.UpdatesPending())
        query_.CancelUpdates();
    refused_ = false;
    if (descriptor_.closeQueryOnClose)
        query_.Close();
}

void TCatalogueEditForm::DBWZNavigator1BtnClose() {
    // A change still sitting in an editor reaches the model here and clears refused_ through
    // dataChanged, so the test below sees the record as the user left it.
    dsedit2->CommitEditors();
    // Saving again what the server has just refused would only refuse it again: the user leaves without it.
    if (refused_) {
        close();
        return;
    }
    TbaseEditForm::DBWZNavigator1BtnClose();
}

// Does nothing when an edit or insert is already running, or when the catalogue is empty and there
// is no record to edit.
void TCatalogueEditForm::startEditByTyping() {
    if (query_.Active() && query_.State() == DataSetState::Browse && !query_.IsEmpty())
        query_.Edit();
}

bool TCatalogueEditForm::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backtab) {
        // Shift+Tab is a move backwards, like Up: the last box does not send the focus on to Post.
        LastKeyPress = Qt::Key_Up;
        // With base keys on, the base form gets a made-up Up key and the result is true whatever
        // it answers, so Shift+Tab is not handled a second time. Without them, false leaves the
        // key to its normal handling.
        if (descriptor_.baseKeys) {
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            return TbaseEditForm::FormKeyDown(&up) || true;
        }
        return false;
    }
    // Recorded even when the base form's keys are off, because eventFilter and the block lookup
    // read it to tell the direction of a move.
    LastKeyPress = event->key();
    return descriptor_.baseKeys && TbaseEditForm::FormKeyDown(event);
}

bool TCatalogueEditForm::eventFilter(QObject* watched, QEvent* event) {
    // Remembers the unit code for unknownUnitCode to restore. Coming back from a message box or
    // another window does not count as entering, or the unknown code just typed would replace the
    // one to go back to.
    if (event->type() == QEvent::FocusIn && nationalUnits_ && watched == Box(QStringLiteral("MA_HIEU")) &&
        !leftByOtherWindow(event))
        codeOnEntry_ = static_cast<QLineEdit*>(watched)->text();
    // Leaving the last box forwards leads to Post. The call is queued because the focus is still
    // changing during FocusOut; setting it right here could be undone when the next widget
    // receives it.
    if (event->type() == QEvent::FocusOut && descriptor_.lastBox &&
        watched == Box(QString::fromLatin1(descriptor_.lastBox)) && !leftByOtherWindow(event) &&
        LastKeyPress != Qt::Key_Up) {
        QMetaObject::invokeMethod(this, &TCatalogueEditForm::focusPost, Qt::QueuedConnection);
    }
    return TbaseEditForm::eventFilter(watched, event);
}

void TCatalogueEditForm::DBWZNavigator1BtnInsert() {
    // A code announced for an earlier record must be announced again for this one.
    announcedCode_.clear();
    query_.Append();
    if (descriptor_.takesId)
        query_.FieldByName("ID").setValue(dm_.GetID(QStringLiteral("G_ID")));
    query_.FieldByName("MA_DV2").setValue(dm_.M_MA_DV2.toStdString());
    query_.FieldByName("NAM").setValue(dm_.M_Nam);
    if (descriptor_.detailOnInsert)
        query_.FieldByName("CHITIET").setValue("C");
    // Has to come before focusBox, which passes over a disabled box.
    EnableEdits(true);
    focusBox(QStringLiteral("MA_HIEU"));
}

void TCatalogueEditForm::DBWZNavigator1BtnEdit() {
    query_.Edit();
    EnableEdits(true);
    focusBox(QStringLiteral("MA_HIEU"));
}

void TCatalogueEditForm::DBWZNavigator1BtnDelete() {
    if (MsgBox(MsgDefault::Yes, QStringLiteral("Có chắc chắn xóa không?"), MsgType::Confirmation,
               MsgButtons::YesNo) != MsgResult::Yes)
        return;
    query_.Delete();
    // Sends the delete at once. On refusal resolve undoes it and throws, so the parent lists are
    // fetched again only after a delete that went through.
    resolve(true);
    reopenParents();
}

void TCatalogueEditForm::DBWZNavigator1BtnList() {
    TViewTimForm list(this);
    list.setWindowTitle(windowTitle());
    list.Grd2->hide();
    // The list works on the form's own query, so it shows the same rows, including changes not yet
    // sent.
    list.dsSrc1->SetDataSet(&query_);
    list.GrdView1->ApplyFieldColumns();
    list.exec();
}

void TCatalogueEditForm::DBWZNavigator1BtnPost() {
    // Text still in an editor has to reach the record before it is validated and posted.
    dsedit2->CommitEditors();
    if (const auto fault = CatalogueRecordCheck::validateRecord(descriptor_, query_)) {
        MsgBox(MsgDefault::Ok, fault->message, MsgType::Error, MsgButtons::Ok);
        if (!fault->field.isEmpty())
            focusBox(fault->field);
        // An exception, unlike a return, tells whoever asked for the save that it did not take
        // place.
        throw EAbort();
    }
    // Decided before Post, because the test relies on the record still being in Insert state.
    if (addsNewNationalUnit()) {
        createSubordinate();
    } else {
        if (descriptor_.editBeforePost)
            query_.Edit();
        if (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert)
            query_.Post();
        // Throws on refusal, so the note and the move of the focus to Insert below follow only a
        // save that was accepted.
        resolve(false);
        reopenParents();
    }
    ShowWaitNote(QStringLiteral("Đã thực hiện xong"));
    PauseWithMessages(kDoneNoteMs);
    HideWaitNote();
    QWidget* insert = DBWZNavigator1->GetButtons(nbInsert);
    if (insert->isVisible() && insert->isEnabled())
        insert->setFocus();
}

// While adding, an unknown code is kept, and the notice comes once per code: leaving the box twice
// with "X1" shows it once, changing to "X2" shows it again. While changing an existing unit, an
// unknown code is turned down, and both box and field go back to the code held on entry, or to
// null if there was none.
void TCatalogueEditForm::unknownUnitCode(const char* field, QLineEdit* box, const QString& code) {
    if (query_.State() == DataSetState::Insert) {
        // A new unit: its code joins the national list when the record is saved.
        if (code != announcedCode_)
            MsgBox(MsgDefault::Ok, NewSubordinateUnit::AddingNotice(code), MsgType::Information,
                   MsgButtons::Ok);
        announcedCode_ = code;
        box->setText(code);
        setField(field, code.toStdString());
        return;
    }
    MsgBox(MsgDefault::Ok, NewSubordinateUnit::ChangingNotice(code), MsgType::Information, MsgButtons::Ok);
    box->setText(codeOnEntry_);
    setField(field, codeOnEntry_.isEmpty() ? Value() : Value(codeOnEntry_.toStdString()));
}

// True only in a form with a national unit lookup, for a record being inserted whose MA_HIEU is
// not among the lookup's keys.
bool TCatalogueEditForm::addsNewNationalUnit() {
    if (!nationalUnits_ || query_.State() != DataSetState::Insert)
        return false;
    const QString code = QString::fromStdString(query_.FieldValue("MA_HIEU").toText());
    return !LookupHolds(*nationalUnits_, nationalUnits_->KeyField, code);
}

void TCatalogueEditForm::createSubordinate() {
    // Copied before Cancel drops the new record, since Locate needs the code to find the unit
    // again after the fetch.
    const Value code = query_.FieldValue("MA_HIEU");
    try {
        NewSubordinateUnit::Create(dm_, query_); // a refusal leaves the record being added
    } catch (...) {
        // Lets the user close the form without saving the same record again; the exception goes on
        // to the caller with its text.
        refused_ = true;
        throw;
    }
    query_.Cancel(); // the server wrote it: the catalogue reads it back
    query_.Fetch();
    query_.Locate("MA_HIEU", {code});
    if (TWzClientQuery* national = nationalUnits_->LookupDataSet.query)
        national->Fetch(); // the national list now holds the new unit
    announcedCode_.clear();
}

void TCatalogueEditForm::resolve(bool deleting) {
    // A refused row stays pending and nothing typed is lost: a change is opened again for editing, a
    // delete is undone.
    auto keep = [this, deleting] {
        if (deleting) {
            // Takes back every pending change of the query, not just the deleted row.
            query_.CancelUpdates();
        } else if (!query_.IsEmpty()) {
            // The flag is set after Edit, since a dataChanged raised on the way would clear it.
            query_.Edit();
            refused_ = true;
        }
    };
    // Two ways of sending: the data module's ApplyUpdates reports failure by returning false, and
    // the action then ends with EAbort; the query's own throws, and its text is passed on with a
    // prefix. Both call keep before throwing.
    if (descriptor_.unitResolve) {
        if (!dm_.ApplyUpdates(query_)) {
            keep();
            throw EAbort();
        }
        return;
    }
    try {
        query_.ApplyUpdates();
    } catch (const std::exception& e) {
        keep();
        throw std::runtime_error(std::string("Lỗi: ") + e.what());
    }
}

// Does nothing without such a column or without a current row. Other values go through the model
// as text. Null is written to the query directly, as text cannot express it, and only if the field
// holds something, so clearing an already empty code does not start an edit.
void TCatalogueEditForm::setField(const char* field, const Value& value) {
    const int column = dsedit2->FieldColumn(field);
    const int row = dsedit2->CurrentRow();
    if (column < 0 || row < 0)
        return;
    if (value.isNull()) {
        if (!query_.FieldValue(column).isNull()) {
            query_.Edit();
            query_.SetFieldValue(column, Value());
        }
        return;
    }
    dsedit2->setData(dsedit2->index(row, column), QString::fromStdString(value.toText()));
}

void TCatalogueEditForm::focusBox(const QString& field) {
    QWidget* box = Box(field);
    if (box && box->isVisible() && box->isEnabled())
        box->setFocus();
}

void TCatalogueEditForm::focusPost() {
    QWidget* post = DBWZNavigator1->GetButtons(nbPost);
    if (post->isVisible() && post->isEnabled())
        post->setFocus();
}

// Finds the name by going through the rows of the block catalogue by index, which leaves its
// current row alone. A null or empty MA_KHOI skips the search, and an unknown code matches
// nothing; in both cases the box is cleared, so no name from the previous record remains.
void TCatalogueEditForm::showBlockName() {
    if (!blockName_)
        return;
    QString name;
    TWzClientQuery& blocks = dm_.qdDMKHOI;
    if (query_.Active() && !query_.IsEmpty() && blocks.Active()) {
        const std::string code =
            query_.FieldValue("MA_KHOI").isNull() ? "" : query_.FieldValue("MA_KHOI").toText();
        for (int row = 0; row < blocks.RecordCount() && !code.empty(); ++row)
            if (blocks.RowAt(row).value("MA_HIEU").toText() == code)
                name = QString::fromStdString(blocks.RowAt(row).value("TEN_HIEU").toText());
    }
    blockName_->setText(name);
}

// The parent lists are separate queries, so they are fetched again after a save or delete to show
// the catalogue's items as they now are.
void TCatalogueEditForm::reopenParents() {
    for (const CatalogueLookup& l : descriptor_.lookups)
        if (l.kind == CatalogueLookupKind::ParentItem)
            (dm_.*l.source).Fetch();
}

void TCatalogueEditForm::DBWZNavigator1AfterAction(TWZNavigateBtn button) {
    // Insert and Edit have just enabled the boxes in their own handlers. After any other button
    // the toggled boxes follow the enabled state of the Delete button.
    if (button != nbInsert && button != nbEdit)
        EnableEdits(DBWZNavigator1->GetButtons(nbDelete)->isEnabled());
}
