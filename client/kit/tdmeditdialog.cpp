/*
 * Binds boxes to the current row of a data set and runs the add or edit from opening to save or
 * cancel. A derived constructor adds its boxes and then calls BeginEdit. Line edits and check
 * boxes go through the mapper and reach the row only on SubmitBoxes, while combo boxes and radio
 * groups write at once through SetField and are redrawn by refreshChoices. Accepting submits,
 * checks, posts and applies, in that order; a failure leaves by EAbort before accept is reached.
 */
#include "tdmeditdialog.h"

#include "eabort.h"
#include "fieldtext.h"
#include "msgbox.h"
#include "twzclientquery.h"
#include "twzcursorlink.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <exception>

namespace {

// Keeps typed letters in one case, leaving the caret where it was.
void forceCase(QLineEdit* box, bool upper) {
    // textEdited fires for the user's edits but not for setText, so the setText below does not
    // re-enter this handler, and text loaded from the row keeps its stored case.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, upper](const QString& text) {
        const QString cased = upper ? text.toUpper() : text.toLower();
        if (cased == text)
            return;
        // setText moves the caret to the end, so a letter typed mid-word would otherwise throw the
        // user out of place.
        const int caret = box->cursorPosition();
        box->setText(cased);
        box->setCursorPosition(caret);
    });
}

} // namespace

bool IsDuplicateKeyError(const QString& text) {
    // Any one of the three fragments is enough, wherever it stands in the message; the two worded
    // ones ignore case.
    return text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("23505")) ||
           text.contains(QStringLiteral("trùng"), Qt::CaseInsensitive);
}

TDmEditDialog::TDmEditDialog(TWzDataSetRef dataSet, QWidget* parent) : TWzForm(parent), dataSet_(dataSet) {
    // Only the title bar is asked for, without a close button, so leaving goes through the buttons
    // or Esc, which also settle the row's edit.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Ds = new TWzMemTableModel(this);
    Ds->setObjectName(QStringLiteral("Ds"));
    Ds->SetDataSet(dataSet);
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(Ds);
    // With manual submit, typed text stays in the boxes until SubmitBoxes; code that reads the row
    // must call that first.
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    new TWzCursorLink(mapper_, Ds);
    // Choices and radio groups are not mapped, so they have to be redrawn whenever the row or its
    // data changes.
    connect(Ds, &TWzMemTableModel::currentRowChanged, this, &TDmEditDialog::refreshChoices);
    connect(Ds, &QAbstractItemModel::dataChanged, this, &TDmEditDialog::refreshChoices);

    auto* fieldsArea = new QWidget(this);
    fields_ = new QGridLayout(fieldsArea);
    fields_->setColumnStretch(1, 1);

    cxButton1 = new QPushButton(QStringLiteral("Chấp nhận"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Keeps Enter in a box from pressing a button, as Enter is used to move between boxes.
    cxButton1->setAutoDefault(false);
    btHuy_Bo = new QPushButton(QStringLiteral("&Hủy bỏ"), this);
    btHuy_Bo->setObjectName(QStringLiteral("btHuy_Bo"));
    btHuy_Bo->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, [this] { RunUserAction([this] { cxButton1Click(); }); });
    connect(btHuy_Bo, &QPushButton::clicked, this, &TDmEditDialog::btHuy_BoClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(btHuy_Bo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsArea, 1);
    layout->addLayout(buttons);
}

void TDmEditDialog::addRow(QLabel* label, QWidget* box) {
    if (label)
        fields_->addWidget(label, nextRow_, 0);
    // Without a label the box starts in column 0 and spans both columns.
    fields_->addWidget(box, nextRow_, label ? 1 : 0, 1, label ? 1 : 2);
    ++nextRow_;
}

void TDmEditDialog::AddFields(const std::vector<FieldSpec>& specs) {
    for (const FieldSpec& spec : specs) {
        const int column = Ds->FieldColumn(spec.field);
        // Box and Label return null for a skipped field, so callers have to test them.
        if (column < 0)
            continue;
        QWidget* box = nullptr;
        auto* label = new QLabel(spec.label, this);
        if (spec.kind == Kind::Check) {
            auto* check = new QCheckBox(spec.label, this);
            mapper_->addMapping(check, column, "checked");
            box = check;
            // The check box shows the caption itself; the label is still registered but stays
            // hidden and out of the grid.
            label->hide();
        } else {
            auto* edit = new QLineEdit(this);
            if (spec.maxLength > 0)
                edit->setMaxLength(spec.maxLength);
            if (!spec.pattern.isEmpty())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(spec.pattern), edit));
            // Upper wins when a spec asks for both cases.
            if (spec.upper || spec.lower)
                forceCase(edit, spec.upper);
            if (spec.kind == Kind::Amount)
                edit->setAlignment(Qt::AlignRight);
            if (spec.kind == Kind::Date)
                edit->setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
            edit->setReadOnly(spec.readOnly);
            mapper_->addMapping(edit, column);
            box = edit;
        }
        box->setObjectName(QStringLiteral("txt") + QString::fromLatin1(spec.field));
        label->setBuddy(box);
        addRow(spec.kind == Kind::Check ? nullptr : label, box);
        boxes_[spec.field] = box;
        labels_[spec.field] = label;
        // Hiding comes after the maps are filled, since SetFieldVisible finds the widgets through
        // them.
        if (spec.hidden)
            SetFieldVisible(spec.field, false);
    }
    mapper_->revert(); // new mappings show the current row only once filled
}

QComboBox* TDmEditDialog::AddChoice(const char* field, const QString& label,
                                    const std::vector<std::pair<int, QString>>& choices) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cbo") + QString::fromLatin1(field));
    for (const auto& [value, text] : choices)
        box->addItem(text, value);
    auto* caption = new QLabel(label, this);
    addRow(caption, box);
    boxes_[field] = box;
    labels_[field] = caption;
    choiceBoxes_.emplace_back(field, box);
    // activated fires for the user's picks only, so refreshChoices can set the index without
    // writing back. The lambda keeps the bare field pointer, which must outlive the dialog, as a
    // string literal does.
    connect(box, &QComboBox::activated, this,
            [this, field, box](int index) { RunUserAction([&] { SetField(field, box->itemData(index)); }); });
    refreshChoices();
    return box;
}

QButtonGroup* TDmEditDialog::AddRadioGroup(const char* field, const QString& title,
                                           const QStringList& choices, int columns) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(QStringLiteral("grp") + QString::fromLatin1(field));
    auto* grid = new QGridLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], frame);
        // Ids start at 1, leaving 0 for "no choice". With two columns, the fourth button (i = 3)
        // gets id 4 and sits in row 1, column 1.
        group->addButton(button, i + 1);
        grid->addWidget(button, i / columns, i % columns);
    }
    addRow(nullptr, frame);
    boxes_[field] = frame;
    radioGroups_.emplace_back(field, group);
    connect(group, &QButtonGroup::idClicked, this,
            [this, field](int id) { RunUserAction([&] { SetField(field, id); }); });
    refreshChoices();
    return group;
}

void TDmEditDialog::refreshChoices() {
    for (const auto& [field, box] : choiceBoxes_) {
        const QString text = FieldText(field.c_str());
        // Index -1 shows no entry; findData also returns it for a value that is not in the list.
        box->setCurrentIndex(text.isEmpty() ? -1 : box->findData(text.toInt()));
    }
    for (const auto& [field, group] : radioGroups_) {
        const QString text = FieldText(field.c_str());
        // Empty text converts to 0, which no button has, so a null field falls through to clearing
        // the group.
        if (QAbstractButton* button = group->button(text.toInt())) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for that one step.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    }
}

QWidget* TDmEditDialog::Box(const char* field) const {
    auto it = boxes_.find(field);
    return it == boxes_.end() ? nullptr : it->second;
}

QLabel* TDmEditDialog::Label(const char* field) const {
    auto it = labels_.find(field);
    return it == labels_.end() ? nullptr : it->second;
}

void TDmEditDialog::SetFieldVisible(const char* field, bool visible) {
    if (QWidget* box = Box(field))
        box->setVisible(visible);
    // A check box's label duplicates its caption and must stay hidden even when the field is
    // shown.
    if (QLabel* label = Label(field); label && !qobject_cast<QCheckBox*>(Box(field)))
        label->setVisible(visible);
}

QString TDmEditDialog::FieldText(const char* field) const {
    const int column = Ds->FieldColumn(field);
    // Callers may ask before the data set is open or while it has no row; both read as blank, as
    // does an unknown field.
    if (column < 0 || !Ds->Active() || Ds->CurrentRow() < 0)
        return {};
    return FieldEditText(Ds->DataSet()->FieldValue(column), Ds->Field(column));
}

void TDmEditDialog::SetField(const char* field, const QVariant& value) {
    const int column = Ds->FieldColumn(field);
    if (column < 0)
        return;
    TWzKbmMemTable& table = *Ds->DataSet();
    table.Edit();
    table.SetFieldValue(column, FieldValueFromVariant(value, Ds->Field(column)));
}

void TDmEditDialog::SubmitBoxes() {
    mapper_->submit();
}

void TDmEditDialog::BeginEdit(int editMode) {
    OpenDataSet(dataSet_);
    // Every mode other than 1 edits the current row.
    if (editMode == 1)
        Ds->DataSet()->Append();
    else
        Ds->DataSet()->Edit();
}

void TDmEditDialog::Refuse(const char* focusField, const QString& text) {
    MsgBox(MsgDefault::Ok, text, MsgType::Warning, MsgButtons::Ok);
    if (QWidget* box = Box(focusField))
        box->setFocus();
    // The exception unwinds the whole action, so code after a Refuse call does not run and the
    // dialog stays open.
    throw EAbort();
}

void TDmEditDialog::cxButton1Click() {
    // Submitting first lets CheckBeforeSave judge what was just typed. The checks run outside the
    // try block, so a refusal passes straight up.
    SubmitBoxes();
    CheckBeforeSave();
    TWzKbmMemTable& table = *Ds->DataSet();
    try {
        table.Edit();
        table.Post();
        if (TWzClientQuery* query = Ds->ClientQuery())
            query->ApplyUpdates();
    } catch (const EAbort&) {
        // An abort must not be reported again as an error, so it skips the message box below.
        throw;
    } catch (const std::exception& e) {
        // Post may have succeeded before ApplyUpdates failed, leaving the row out of edit. An
        // empty table has no row to reopen.
        if (!table.IsEmpty() && !Ds->Editing())
            table.Edit(); // keep the row open so that nothing typed is lost
        const QString text = QString::fromStdString(e.what());
        MsgBox(MsgDefault::Ok, IsDuplicateKeyError(text) ? QStringLiteral("Mã đã có") : text, MsgType::Error,
               MsgButtons::Ok);
        if (auto* code = qobject_cast<QLineEdit*>(Box(codeBox_))) {
            code->selectAll();
            code->setFocus();
        }
        // Skips accept, and as an EAbort it does not carry the error text just shown any further.
        throw EAbort();
    }
    accept();
}

void TDmEditDialog::btHuy_BoClick() {
    // Cancel comes before closing so that the row does not stay in edit in the caller's data set.
    if (Ds->DataSet())
        Ds->DataSet()->Cancel();
    reject();
}

void TDmEditDialog::FormShow() {
    // Without SetFirstBox, focus starts in the code box.
    if (QWidget* box = Box(firstBox_ ? firstBox_ : codeBox_))
        box->setFocus();
}

bool TDmEditDialog::FormKeyDown(QKeyEvent* event) {
    // These dialogs have no grid: Enter and the arrows always move between the boxes.
    const FormKeyAction action = DecideFormKey(FormKeyKind::Dialog, event->key(), event->modifiers(),
                                               FocusPlace{false, CurrentFocusPlace().onButton});
    // Closing by key takes the same path as the cancel button, so the row's edit is cancelled too.
    if (action.kind == FormKeyAction::Kind::Close) {
        btHuy_BoClick();
        return true;
    }
    return ApplyFocusMove(action);
}
