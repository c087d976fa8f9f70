/*
 * Gathers a quarter, a unit, an optional second code and optional kinds in a dialog shaped by a
 * StatementProfile, and packs them into the StatementChoice its statements are bound with.
 * Accepting checks the boxes, runs the profile's create call if it has one, then loads the rows
 * and runs the editor; deleting and listing start from the same choice. Code boxes are checked
 * through lookups when focus leaves them or on F5. Name boxes read a catalogue's current row, so
 * the catalogue must stand on a code before its name is refreshed.
 */
#include "tstatementlauncher.h"

#include "msgbox.h"
#include "pivot.h"
#include "statementlinelocator.h"
#include "statementparams.h"
#include "tcxwzlabel.h"
#include "tstatementeditor.h"
#include "tthdmdf.h"
#include "tviewtimform.h"
#include "twzgrid.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "uppercasevalidator.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

void showError(const std::exception& e) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
}

// The focus moves after the message is closed, so the cursor ends up in the box the user has to
// fill.
void tell(const std::string& text, QWidget* box) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(text), MsgType::Error, MsgButtons::Ok);
    box->setFocus();
}

// The result points into the shared data module, so callers must not delete it. Null means the
// profile has no second code, and the constructor then builds no boxes for one.
TWzClientQuery* catalogueOf(SecondCatalogue catalogue) {
    switch (catalogue) {
    case SecondCatalogue::FeeItems:
        return &THDMDF().qdDMPLP2;
    case SecondCatalogue::OtherSources:
        return &THDMDF().qdDMNKPK;
    case SecondCatalogue::None:
        break;
    }
    return nullptr;
}

// The name box beside a code box follows the catalogue's row of that code.
QString nameOf(TWzClientQuery* catalogue, const QString& code) {
    // Nothing is searched here: with the catalogue on A01 and A02 in the box, the name comes out
    // empty rather than wrong. The tests run in this order so that no field is read from a null,
    // closed or empty catalogue.
    const bool here = catalogue && catalogue->Active() && !catalogue->IsEmpty() &&
                      catalogue->FieldByName("ma_hieu").asText() == code.trimmed().toStdString();
    return here ? QString::fromStdString(catalogue->FieldByName("ten_hieu").asText()) : QString();
}

} // namespace

TStatementLauncher::TStatementLauncher(const StatementProfile& profile, QWidget* parent)
    : TBaseForm(parent), VMA_BC(QString::fromStdString(profile.maBc)), qdF1(&THDMDF().CnnPool),
      profile_(profile) {
    setObjectName(QString::fromStdString(profile.launcherName()));
    setWindowTitle(QString::fromStdString(profile.caption));
    TTHDMDF& dm = THDMDF();
    dm.OpenDmdv();

    auto* grid = new QGridLayout(ClientArea());
    grid->addWidget(new TcxWzLabel(QStringLiteral("Quí"), ClientArea()), 0, 0);
    spnQui = new QSpinBox(ClientArea());
    spnQui->setObjectName(QStringLiteral("spnQui"));
    // 0 is a valid value as well as the four quarters; cxButton1Click writes it when the list
    // gives no row.
    spnQui->setRange(0, 4);
    // Disabling only stops typing: choice() still passes the box's value on, and cxButton1Click
    // can still change it.
    spnQui->setEnabled(profile.launcher.quarterEnabled);
    grid->addWidget(spnQui, 0, 1);
    auto* unitLabel = new TcxWzLabel(QStringLiteral("Đơn vị"), ClientArea());
    grid->addWidget(unitLabel, 1, 0);
    txtMA_DV2 = new QLineEdit(ClientArea());
    txtMA_DV2->setObjectName(QStringLiteral("txtMA_DV2"));
    txtMA_DV2->setValidator(new UpperCaseValidator(txtMA_DV2));
    txtMA_DV2->installEventFilter(this);
    grid->addWidget(txtMA_DV2, 1, 1);
    txtTen_DV2 = new QLineEdit(ClientArea());
    txtTen_DV2->setObjectName(QStringLiteral("txtTen_DV2"));
    txtTen_DV2->setEnabled(false);
    txtTen_DV2->setMinimumWidth(320);
    QPalette navy = txtTen_DV2->palette();
    navy.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 128));
    txtTen_DV2->setPalette(navy);
    grid->addWidget(txtTen_DV2, 1, 2);

    // The unit row is built even when it is hidden, so choice() and checkBox can use txtMA_DV2
    // without a null test. boxesFilled does not ask for a unit in that case.
    for (QWidget* w : {static_cast<QWidget*>(unitLabel), static_cast<QWidget*>(txtMA_DV2),
                       static_cast<QWidget*>(txtTen_DV2)})
        w->setVisible(profile.launcher.unitBox);

    luDMDV2 = new TWzLookup(this);
    luDMDV2->setObjectName(QStringLiteral("luDMDV2"));
    luDMDV2->LookupDataSet = &dm.qdDMDV;
    luDMDV2->KeyField = QStringLiteral("MA_HIEU");
    luDMDV2->SearchField = QStringLiteral("MA_HIEU");
    luDMDV2->SetFindMode(TWzFindMode::fmAnyPos);

    const SecondCodeSpec& second = profile.launcher.secondCode;
    secondCatalogue_ = catalogueOf(second.catalogue);
    if (secondCatalogue_) {
        // A failed fetch is reported but does not stop the form from being built. Later readers
        // therefore test that the catalogue is active first.
        try {
            secondCatalogue_->Fetch();
        } catch (const std::exception& e) {
            showError(e);
        }
        grid->addWidget(new TcxWzLabel(QString::fromStdString(second.label), ClientArea()), 2, 0);
        txtMA_DT = new QLineEdit(ClientArea());
        txtMA_DT->setObjectName(QStringLiteral("txtMA_DT"));
        txtMA_DT->setValidator(new UpperCaseValidator(txtMA_DT));
        grid->addWidget(txtMA_DT, 2, 1);
        txtTen_Dt = new QLineEdit(ClientArea());
        txtTen_Dt->setObjectName(QStringLiteral("txtTen_Dt"));
        txtTen_Dt->setEnabled(false);
        txtTen_Dt->setPalette(navy);
        grid->addWidget(txtTen_Dt, 2, 2);
        luDMPLP2 = new TWzLookup(this);
        luDMPLP2->setObjectName(QStringLiteral("luDMPLP2"));
        luDMPLP2->LookupDataSet = secondCatalogue_;
        luDMPLP2->KeyField = QStringLiteral("MA_HIEU");
        luDMPLP2->SearchField = QStringLiteral("MA_HIEU");
        luDMPLP2->SetFindMode(TWzFindMode::fmAnyPos);
        // The filter goes on last, because checkBox dereferences luDMPLP2 as soon as this box
        // loses focus or gets F5.
        txtMA_DT->installEventFilter(this);
    }

    if (!profile.launcher.kinds.empty()) {
        auto* kinds = new QGroupBox(QString::fromStdString(profile.launcher.kindsCaption), ClientArea());
        kinds->setObjectName(QStringLiteral("grpKinds"));
        kinds->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* column = new QVBoxLayout(kinds);
        for (const KindBox& k : profile.launcher.kinds) {
            auto* box = new QCheckBox(QString::fromStdString(k.caption), kinds);
            box->setObjectName(QString::fromStdString(k.objectName));
            box->setChecked(true);
            column->addWidget(box);
            // kindBoxes_ keeps the order of the profile's kinds: kindsText and tickStoredKinds
            // pair box k with kind k by index alone.
            kindBoxes_.push_back(box);
        }
        grid->addWidget(kinds, 3, 0, 1, 3);
    }

    btXoa = new QPushButton(QStringLiteral("&Xóa"), Panel2);
    btXoa->setObjectName(QStringLiteral("btXoa"));
    cxButton1 = new QPushButton(QStringLiteral("&Danh sách"), Panel2);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setVisible(profile.launcher.listStmt.name &&
                          (!profile.launcher.listAdminOnly || dm.M_UserAdmin || dm.M_UserDev));
    // The bar's buttons in the order "&Chấp nhận", "&Xóa", "&Danh sách", "&Quay ra"; a hidden "&Danh sách"
    // keeps its place, so that every user finds the others where they always are.
    int left = 27;
    for (QPushButton* b : {btChapNhan, btXoa, cxButton1, btHuyBo}) {
        b->setGeometry(left, 8, 85, 30);
        left += 99;
    }
    // After four buttons left is 27 + 4 × 99 = 423, so the panel is 437 wide. The last button ends
    // at 324 + 85 = 409, which leaves 28 pixels at the right.
    Panel2->setFixedWidth(left + 14);
    // An auto-default button in a dialog can take the Enter key, and neither deleting nor listing
    // should start that way.
    for (auto* b : {btXoa, cxButton1})
        b->setAutoDefault(false);
    connect(btXoa, &QPushButton::clicked, this, [this] { btXoaClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    refreshUnitName();
}

void TStatementLauncher::refreshUnitName() {
    txtTen_DV2->setText(nameOf(&THDMDF().qdDMDV, txtMA_DV2->text()));
}

void TStatementLauncher::refreshSecondName() {
    // Both second-code edits are created together, so testing one covers the other; without a
    // second catalogue this does nothing.
    if (txtTen_Dt)
        txtTen_Dt->setText(nameOf(secondCatalogue_, txtMA_DT->text()));
}

// Checks one code box against its lookup. An accepted code is written back trimmed and its name
// refreshed; a refused one brings the focus back to the box. F5Press tells the lookup whether the
// key or leaving the box caused the check.
void TStatementLauncher::checkBox(QLineEdit* box) {
    const bool unit = box == txtMA_DV2;
    QString value = box->text().trimmed();
    const QString caption = unit ? QStringLiteral("Chọn đơn vị")
                                 : QString::fromStdString(profile_.launcher.secondCode.pickCaption);
    if (LookupValidate(unit ? *luDMDV2 : *luDMPLP2, true, QStringLiteral("MA_HIEU"), value, caption, F5Press,
                       true)) {
        box->setText(value);
        unit ? refreshUnitName() : refreshSecondName();
    } else {
        box->setFocus();
    }
    F5Press = false;
}

bool TStatementLauncher::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The null test on box comes first: txtMA_DT is null without a second catalogue, and a watched
    // object that is no line edit casts to null too, so the two would otherwise compare equal.
    if (box && (box == txtMA_DV2 || box == txtMA_DT)) {
        // A popup such as the context menu takes the focus only for a while, so it does not count
        // as leaving the box; nor does losing focus while the form is hidden.
        if (event->type() == QEvent::FocusOut && isVisible() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving for the exit button must not force a pick first.
            QWidget* next = QApplication::focusWidget();
            // Qt has already switched its focus widget when FocusOut arrives, so this is where the
            // focus is going. Another window, such as a dialog opened by the check itself, must
            // not start a second check.
            if (next != btHuyBo && next != nullptr && next->window() == this)
                checkBox(box);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            F5Press = true;
            checkBox(box);
            F5Press = false;
            // F5 is consumed here, whereas FocusOut goes on to the base class so that the edit
            // still handles it.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Each ticked code is followed by a comma, the last one too: with A and C ticked out of A, B, C
// the text is "A,C,". No tick gives an empty text, which boxesFilled relies on.
std::string TStatementLauncher::kindsText() const {
    std::string text;
    for (std::size_t k = 0; k < kindBoxes_.size(); ++k)
        if (kindBoxes_[k]->isChecked())
            text += profile_.launcher.kinds[k].code + ",";
    return text;
}

// With kind boxes the ticked codes take the place of the profile's own code. The extra values
// start empty; btChapNhanClick adds some for the create call.
StatementChoice TStatementLauncher::choice() const {
    return {kindBoxes_.empty() ? VMA_BC.toStdString() : kindsText(),
            spnQui->value(),
            txtMA_DV2->text().trimmed(),
            txtMA_DT ? txtMA_DT->text().trimmed() : QString(),
            {}};
}

// Stops at the first empty box, in the order unit, second code, kinds, and puts the focus there.
// The flag only picks the wording. Emptiness is all that is tested; whether a code exists is
// checkBox's concern.
bool TStatementLauncher::boxesFilled(bool opening) {
    if (profile_.launcher.unitBox && txtMA_DV2->text().trimmed().isEmpty()) {
        tell(opening ? "Chưa chọn đơn vị cần nhập" : "Chưa chọn đơn vị", txtMA_DV2);
        return false;
    }
    const SecondCodeSpec& second = profile_.launcher.secondCode;
    if (txtMA_DT && txtMA_DT->text().trimmed().isEmpty()) {
        tell(opening ? second.emptyOnOpen : second.emptyOnDelete, txtMA_DT);
        return false;
    }
    if (!kindBoxes_.empty() && kindsText().empty()) {
        tell(profile_.launcher.noKind, kindBoxes_.front());
        return false;
    }
    return true;
}

// The statement is run through Fetch and any rows it returns are dropped. An exception becomes a
// message and false, so a caller can stop before its next step.
bool TStatementLauncher::runCall(StatementName statement, const StatementChoice& choice) {
    try {
        TWzClientQuery call(&THDMDF().CnnPool);
        call.SetStatement(statement);
        BindStatementParams(call, choice);
        call.Fetch();
        call.Close();
        return true;
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
}

// Loads the rows into the caller's query, runs the editor on them and closes the query on both
// paths. False means the load failed; true means the editor was shown and closed, whether or not
// anything was saved.
bool TStatementLauncher::OpenEditor(const StatementProfile& profile, TWzClientQuery& query,
                                    const QString& caption, const StatementChoice& choice,
                                    const QString& lineCode, bool runPass, QWidget* parent,
                                    const std::function<void(TStatementEditor&)>& beforeShow,
                                    const EditorFactory& factory) {
    TStatementEditor::PivotSource pivot;
    try {
        if (profile.shape.kind == ShapeKind::Pivot) {
            // Lines, classifications and stored rows in one request, then laid out as the pivot.
            TWzKbmMemTable lines, stored;
            // The columns table is on the heap because it is handed over to the editor with the
            // pivot, while lines and stored end with this block.
            auto columns = std::make_unique<TWzKbmMemTable>();
            lines.SetStatement(profile.pivot.linesStmt);
            columns->SetStatement(profile.pivot.columnsStmt);
            stored.SetStatement(profile.pivot.storedStmt);
            for (TWzKbmMemTable* t : {&lines, columns.get(), &stored})
                BindStatementParams(*t, choice);
            THDMDF().qMDS.GetMultiQueryData({&lines, columns.get(), &stored});
            pivot.pivot =
                std::make_unique<Pivot>(profile.pivot, Pivot::ColumnsOf(*columns, profile.pivot.listKey));
            pivot.pivot->Load(query, lines, stored);
            pivot.pivot->AddBands();
            pivot.columns = std::move(columns);
        } else {
            query.SetStatement(profile.openStmt);
            BindStatementParams(query, choice);
            query.SetTableName(profile.table);
            query.SetKeyFields(profile.keyFields);
            query.Fetch();
            THDMDF().SetFldFlag(query);
        }
    } catch (const std::exception& e) {
        query.Close();
        showError(e);
        return false;
    }
    {
        // The inner block destroys the editor before query is closed below, as the editor works on
        // that query.
        std::unique_ptr<TStatementEditor> editor =
            factory ? factory(profile, query, parent, std::move(pivot))
                    : std::make_unique<TStatementEditor>(profile, query, parent, std::move(pivot));
        editor->setWindowTitle(caption);
        // These four must be set before the editor runs: savePivot passes them to the save plan.
        editor->pQui = choice.quarter;
        editor->pMA_DV = choice.unit;
        editor->pMA_BC = QString::fromStdString(choice.maBc);
        editor->pMA_DT = choice.second;
        editor->Prepare(runPass);
        if (!lineCode.isEmpty())
            editor->GoToRow(StatementLineLocator::find(query, profile.maBc, lineCode.toStdString()));
        if (beforeShow)
            beforeShow(*editor);
        editor->setWindowState(editor->windowState() | Qt::WindowMaximized);
        editor->exec();
    }
    // Whatever was not written goes with the rows.
    query.Close();
    return true;
}

void TStatementLauncher::btChapNhanClick() {
    if (!boxesFilled(true))
        return;
    if (profile_.calls.create.name) {
        // The create values go into this copy only; the editor below is opened with a fresh
        // choice() that lacks them.
        StatementChoice create = choice();
        for (const auto& [name, value] : profile_.launcher.createValues)
            create.values.emplace_back(name, Value(value));
        if (!runCall(profile_.calls.create, create))
            return;
    }
    OpenEditor(profile_, qdF1, windowTitle(), choice(), {}, true, this, BeforeEditorShows, Factory());
}

void TStatementLauncher::btXoaClick() {
    if (MsgBox(MsgDefault::Yes, QStringLiteral("Có chắc chắn xóa không?"), MsgType::Confirmation,
               MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // The result is not needed: runCall has already shown a failure, and a success is silent.
    if (boxesFilled(false))
        runCall(profile_.calls.remove, choice());
}

void TStatementLauncher::cxButton1Click() {
    TWzClientQuery qdList(&THDMDF().CnnPool);
    const SecondCodeSpec& second = profile_.launcher.secondCode;
    // Cleared before choice() is read, so the list is bound with an empty kinds text, and
    // tickStoredKinds later has only to add ticks.
    for (QCheckBox* box : kindBoxes_)
        box->setChecked(false);
    try {
        qdList.SetStatement(profile_.launcher.listStmt);
        BindStatementParams(qdList, choice());
        qdList.Fetch();
        if (profile_.launcher.listHeaders) {
            qdList.SetDisplay("qui", "Quí");
            qdList.SetDisplay("ma_dv", "Mã đơn vị", 10);
            qdList.SetDisplay("ten_dv", "Tên đơn vị", 80);
            if (txtMA_DT) {
                qdList.SetDisplay("ma_dt", second.listCodeHeader, 10);
                qdList.SetDisplay("ten_dt", second.listNameHeader, 80);
            }
        }
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    {
        TViewTimForm list(this);
        list.dsSrc1->SetDataSet(&qdList);
        list.Grd2->hide();
        list.setWindowState(list.windowState() | Qt::WindowMaximized);
        list.exec();
    }
    // The row qdList stands on when the list closes is the one taken; the result of exec is not
    // looked at. Without a row the quarter goes to 0 and the codes are emptied.
    const bool any = qdList.Active() && !qdList.IsEmpty();
    spnQui->setValue(any ? static_cast<int>(qdList.FieldByName("qui").asInt()) : 0);
    txtMA_DV2->setText(any ? QString::fromStdString(qdList.FieldByName("ma_dv").asText()) : QString());
    // The names beside the boxes follow the copied codes.
    if (any)
        THDMDF().qdDMDV.Locate("ma_hieu", {Value(txtMA_DV2->text().toStdString())});
    refreshUnitName();
    if (txtMA_DT) {
        txtMA_DT->setText(any ? QString::fromStdString(qdList.FieldByName("ma_dt").asText()) : QString());
        if (any && secondCatalogue_ && secondCatalogue_->Active())
            secondCatalogue_->Locate("ma_hieu", {Value(txtMA_DT->text().toStdString())});
        refreshSecondName();
    }
    // This comes last because the stored kinds are looked up with choice(), which must already
    // hold the quarter, unit and second code just copied.
    if (any && profile_.launcher.kindsStmt.name)
        tickStoredKinds();
}

// Ticks the boxes whose codes appear in the first column of the stored rows. It never unticks, so
// the boxes must be clear beforehand. With kinds A, B, C and one stored row B, only the second box
// is ticked; null or unknown codes are passed over, and a repeated code changes nothing.
void TStatementLauncher::tickStoredKinds() {
    try {
        TWzClientQuery stored(&THDMDF().CnnPool);
        stored.SetStatement(profile_.launcher.kindsStmt);
        BindStatementParams(stored, choice());
        stored.Fetch();
        for (int r = 0; r < stored.RecordCount(); ++r) {
            const Value code = stored.RowAt(r)[0];
            for (std::size_t k = 0; k < kindBoxes_.size(); ++k)
                if (!code.isNull() && code.toText() == profile_.launcher.kinds[k].code)
                    kindBoxes_[k]->setChecked(true);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
}
