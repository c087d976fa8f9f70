/*
 * Builds a report dialog from a kind's record and fills the report's headings from what the user
 * entered. The constructor creates the common boxes, hides those the kind does not use and appends
 * the further ones below; code boxes are tied to their catalogues so that the name follows the
 * code. Accepting the form hands it to ReportPipeline, which works through the form's public
 * members. Headings go either into the loaded layout or into the report variables, and a cross-tab
 * repeats the layout steps for each block of columns.
 */
#include "reportform.h"

#include "crosstab.h"
#include "reportheadings.h"
#include "reportpipeline.h"
#include "tdbbrowser.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzcodeboxlink.h"
#include "twzlookup.h"
#include "uppercasevalidator.h"
#include "wzfiles.h"
#include "wztext.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Grid rows of the common boxes. The two title rows are placed explicitly, and addRow() then
// appends at rowCount(), which gives 2, 3 and 4 for quarter, block and unit; the order of those
// calls in the constructor must match this enum, or hideRow() hides the wrong boxes.
enum Row { TitleRow, Title2Row, QuarterRow, BlockRow, UnitRow };

} // namespace

// The kind is kept by reference and the catalogues as plain pointers, so both must outlive the
// form.
ReportForm::ReportForm(const ReportKind& kind, ReportSession session, Catalogues catalogues, QWidget* parent)
    : TBASERPForm(parent), kind_(kind), catalogues_(catalogues) {
    setObjectName(QString::fromLatin1(kind.formClass));
    Session = std::move(session);
    // One table for each data set, in the same order: Statement() finds a table by the position of
    // its name in kind.dataSets.
    for (const ReportDataSet& dataSet : kind.dataSets) {
        statements_.push_back(std::make_unique<TWzKbmMemTable>());
        statements_.back()->SetStatement(dataSet.statement);
    }

    grid_ = new QGridLayout(ClientArea());
    auto box = [this](const char* name, bool readOnly = false) {
        auto* edit = new QLineEdit(ClientArea());
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        if (readOnly)
            edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    txtTitle1 = box("txtTitle1");
    txtTitle2 = box("txtTitle2");
    spnQui = new QSpinBox(ClientArea());
    spnQui->setObjectName(QStringLiteral("spnQui"));
    spnQui->setRange(0, 4);
    txtMA_KHOI = box("txtMA_KHOI");
    txtTEN_KHOI = box("txtTEN_KHOI", true);
    txtMA_DV = box("txtMA_DV");
    txtTen_DV = box("txtTen_DV", true);
    for (QLineEdit* code : {txtMA_KHOI, txtMA_DV}) {
        code->setValidator(new UpperCaseValidator(code));
        code->setMaximumWidth(120);
    }
    grid_->addWidget(new QLabel(QStringLiteral("Tiêu đề báo cáo"), ClientArea()), TitleRow, 0);
    grid_->addWidget(txtTitle1, TitleRow, 1, 1, 2);
    grid_->addWidget(txtTitle2, Title2Row, 1, 1, 2);
    addRow(QStringLiteral("Quí"), {spnQui});
    addRow(QStringLiteral("Khối đơn vị"), {txtMA_KHOI, txtTEN_KHOI});
    addRow(QStringLiteral("Đơn vị"), {txtMA_DV, txtTen_DV});
    grid_->setColumnStretch(2, 1);

    const ReportBoxes& boxes = kind.boxes;
    // With one title line only the second row goes; with none this test and the next one hide
    // both.
    if (boxes.titleLines < 2)
        hideRow(Title2Row);
    if (boxes.titleLines < 1)
        hideRow(TitleRow);
    if (boxes.uppercaseTitles)
        for (QLineEdit* title : {txtTitle1, txtTitle2})
            title->setValidator(new UpperCaseValidator(title));
    // Any mode but Enabled locks the box: FirstQuarter holds it at 1, Hidden leaves it at 0, the
    // lower end of its range. The hidden box is still read for the headings.
    spnQui->setEnabled(boxes.quarter == QuarterBox::Enabled);
    if (boxes.quarter == QuarterBox::FirstQuarter)
        spnQui->setValue(1);
    if (boxes.quarter == QuarterBox::Hidden)
        hideRow(QuarterRow);
    // Only administrators and developers report on a block, unless the kind opens it to everyone.
    txtMA_KHOI->setEnabled(boxes.blockForEveryone || Session.administrator || Session.developer);
    if (!boxes.block)
        hideRow(BlockRow);
    if (!boxes.unit)
        hideRow(UnitRow);
    linkCodeBox(txtMA_KHOI, txtTEN_KHOI, catalogues_.blocks, QStringLiteral("Chọn khối"));
    linkCodeBox(txtMA_DV, txtTen_DV, catalogues_.units, QStringLiteral("Chọn đơn vị"));
    // The further boxes are appended at the bottom of the grid, so the order of these steps is
    // their order on screen.
    if (boxes.account)
        addAccountBox();
    if (boxes.secondCode.catalogue != SecondCatalogue::None)
        addSecondCodeBox(boxes.secondCode);
    for (const CodeBox& code : kind.codeBoxes)
        addCodeBox(code);
    if (kind.choice.name)
        addChoiceBox(kind.choice);
    for (const ParamBox& param : kind.paramBoxes) {
        auto* spin = new QSpinBox(ClientArea());
        spin->setObjectName(QString::fromLatin1(param.name));
        // The range comes before the value, because a spin box cuts a value to its current range:
        // with the default of 0 to 99, a value of 2025 would become 99.
        spin->setRange(param.minimum, param.maximum);
        spin->setValue(param.value);
        addRow(QString::fromUtf8(param.label), {spin});
    }

    // As high as the boxes the kind shows.
    resize(620, sizeHint().height());

    Fetch = [](const std::vector<TWzKbmMemTable*>& tables) {
        TWait wait(QStringLiteral("Đang thực hiện ....."));
        return wait.Start1([&] { THDMDF().qMDS.GetMultiQueryData(tables); });
    };
    DeveloperMarker = [] { return DeveloperMarkerPresent(); };
}

ReportForm::~ReportForm() = default;

// Compares names without regard to case; the form keeps ownership of the table.
TWzKbmMemTable* ReportForm::Statement(const QString& table) const {
    for (std::size_t i = 0; i < statements_.size(); ++i)
        if (table.compare(QLatin1String(kind_.dataSets[i].table), Qt::CaseInsensitive) == 0)
            return statements_[i].get();
    return nullptr;
}

std::vector<TWzKbmMemTable*> ReportForm::Statements() const {
    std::vector<TWzKbmMemTable*> tables;
    for (const auto& s : statements_)
        tables.push_back(s.get());
    return tables;
}

// The tables are held through unique_ptr, so a reference given out earlier stays valid when a
// later name makes the vector grow. Names differing only in case share one table.
TWzKbmMemTable& ReportForm::OwnTable(const QString& name) {
    for (auto& [tableName, table] : ownTables_)
        if (tableName.compare(name, Qt::CaseInsensitive) == 0)
            return *table;
    ownTables_.emplace_back(name, std::make_unique<TWzKbmMemTable>());
    return *ownTables_.back().second;
}

// Hides the widgets but keeps them alive, so code reading a hidden box still works. A box spanning
// two columns is met twice, which does no harm.
void ReportForm::hideRow(int row) {
    for (int column = 0; column < grid_->columnCount(); ++column)
        if (QLayoutItem* item = grid_->itemAtPosition(row, column); item && item->widget())
            item->widget()->hide();
}

// Appends a row with the label in column 0 and the widgets from column 1 on, so a code and its
// name land in columns 1 and 2. The row number is returned for callers that must reach the label
// afterwards.
int ReportForm::addRow(const QString& label, const std::vector<QWidget*>& widgets) {
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, ClientArea()), row, 0);
    for (std::size_t i = 0; i < widgets.size(); ++i)
        grid_->addWidget(widgets[i], row, static_cast<int>(i) + 1);
    return row;
}

// Ties a code box to its catalogue: a pick list for choosing a code, and the name box kept in step
// with it. Without a catalogue nothing is connected and null is returned, so callers test the
// result before naming the lookup.
TWzLookup* ReportForm::linkCodeBox(QLineEdit* code, QLineEdit* name, TWzKbmMemTable* catalogue,
                                   const QString& caption, bool popupWhenEmpty) {
    if (!catalogue)
        return nullptr;
    auto* lookup = new TWzLookup(this);
    lookup->LookupDataSet = catalogue;
    lookup->KeyField = lookup->SearchField = QStringLiteral("MA_HIEU");
    lookup->FormCapTion = caption;
    lookup->LookupType = 11;
    auto* codeLink = new TWzCodeBoxLink(code, lookup, QStringLiteral("MA_HIEU"), caption);
    codeLink->PopupWhenEmpty = popupWhenEmpty;
    // Two paths update the name. This one serves a code accepted through the link; the connection
    // below serves typing, since textEdited is not emitted when the text is set by program.
    codeLink->OnAccepted = [this, name, catalogue](const QString& value) {
        name->setText(codeName(catalogue, value));
    };
    // The name box is the context object, so the connection ends when that box is destroyed.
    connect(code, &QLineEdit::textEdited, name, [this, name, catalogue](const QString& value) {
        name->setText(codeName(catalogue, value.trimmed()));
    });
    return lookup;
}

// One account across the units: the account box, whose pick list opens also for an empty box.
void ReportForm::addAccountBox() {
    // No member points to these two boxes; their object names are what identifies them.
    auto* code = new QLineEdit(ClientArea());
    code->setObjectName(QStringLiteral("txtMA_DV2"));
    code->setValidator(new UpperCaseValidator(code));
    code->setMaximumWidth(120);
    auto* name = new QLineEdit(ClientArea());
    name->setObjectName(QStringLiteral("txtTen_DV2"));
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("Tài khoản"), {code, name});
    if (TWzLookup* lookup =
            linkCodeBox(code, name, catalogues_.accounts, QStringLiteral("Chọn tài khoản"), true))
        lookup->setObjectName(QStringLiteral("luDMDV2"));
}

// The fee item or other funding source a report is restricted to; empty for all of them.
void ReportForm::addSecondCodeBox(const SecondCodeBox& box) {
    // A non-null txtMA_DT is also the sign for HeadingValue() to add a third line to the object
    // heading.
    txtMA_DT = new QLineEdit(ClientArea());
    txtMA_DT->setObjectName(QStringLiteral("txtMA_DT"));
    txtMA_DT->setValidator(new UpperCaseValidator(txtMA_DT));
    txtMA_DT->setMaximumWidth(120);
    txtTen_Dt = new QLineEdit(ClientArea());
    txtTen_Dt->setObjectName(QStringLiteral("txtTen_Dt"));
    txtTen_Dt->setReadOnly(true);
    txtTen_Dt->setFocusPolicy(Qt::NoFocus);
    addRow(QString::fromUtf8(box.label), {txtMA_DT, txtTen_Dt});
    if (TWzLookup* lookup =
            linkCodeBox(txtMA_DT, txtTen_Dt, secondCatalogue(), QString::fromUtf8(box.caption)))
        lookup->setObjectName(QStringLiteral("luDMPLP2"));
}

// A further code box; its label carries a name of its own, so that a variant can hide the whole row.
void ReportForm::addCodeBox(const CodeBox& box) {
    auto* code = new QLineEdit(ClientArea());
    code->setObjectName(QString::fromLatin1(box.name));
    code->setValidator(new UpperCaseValidator(code));
    code->setMaximumWidth(120);
    auto* name = new QLineEdit(ClientArea());
    name->setObjectName(QString::fromLatin1(box.nameBox));
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    const int row = addRow(QString::fromUtf8(box.label), {code, name});
    // addRow() creates the label without a name, so it is fetched back from column 0 of the new
    // row.
    grid_->itemAtPosition(row, 0)->widget()->setObjectName(QString::fromLatin1(box.labelName));
    linkCodeBox(code, name, catalogueOf(box.catalogue), QString::fromUtf8(box.caption));
}

void ReportForm::addChoiceBox(const ChoiceBox& box) {
    auto* group = new QGroupBox(QString::fromUtf8(box.caption), ClientArea());
    group->setObjectName(QString::fromLatin1(box.name));
    auto* layout = new QVBoxLayout(group);
    choice_ = new QButtonGroup(group);
    for (std::size_t i = 0; i < box.items.size(); ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(box.items[i]), group);
        item->setChecked(i == 0);
        // The button's id is its position in the kind's items, which is what ChoiceIndex()
        // returns. The first item starts checked.
        choice_->addButton(item, static_cast<int>(i));
        layout->addWidget(item);
    }
    grid_->addWidget(group, grid_->rowCount(), 0, 1, 3);
}

int ReportForm::ChoiceIndex() const {
    // checkedId() is -1 when no button is checked, and that is raised to 0 as well.
    return choice_ ? std::max(choice_->checkedId(), 0) : 0;
}

TWzKbmMemTable* ReportForm::catalogueOf(CodeCatalogue catalogue) const {
    switch (catalogue) {
    case CodeCatalogue::Classifications:
        return catalogues_.classifications;
    case CodeCatalogue::ExpenseItems:
        return catalogues_.expenseItems;
    case CodeCatalogue::FeeItems:
        return catalogues_.feeItems;
    case CodeCatalogue::OtherSources:
        return catalogues_.otherSources;
    }
    return nullptr;
}

// Follows the kind's record, not the boxes, so it can be called while the second code box is still
// being built.
TWzKbmMemTable* ReportForm::secondCatalogue() const {
    switch (kind_.boxes.secondCode.catalogue) {
    case SecondCatalogue::FeeItems:
        return catalogues_.feeItems;
    case SecondCatalogue::OtherSources:
        return catalogues_.otherSources;
    case SecondCatalogue::None:
        break;
    }
    return nullptr;
}

// Works in one direction: nothing here enables the boxes again. Texts already in the block and
// unit boxes are kept and still reach the object heading.
void ReportForm::SetConsolidated(bool quarter) {
    if (quarter) {
        spnQui->setValue(0);
        spnQui->setEnabled(false);
    }
    txtMA_KHOI->setEnabled(false);
    txtMA_DV->setEnabled(false);
    txtTEN_KHOI->hide();
    txtTen_DV->hide();
}

// Searches row by row for an exact match, and the first row wins if a code occurs twice. A missing
// or closed catalogue, an empty code, a missing field and an unknown code all give an empty name.
QString ReportForm::codeName(TWzKbmMemTable* catalogue, const QString& code) const {
    if (!catalogue || code.isEmpty() || !catalogue->Active())
        return {};
    const int key = catalogue->FindField("MA_HIEU");
    const int name = catalogue->FindField("TEN_HIEU");
    if (key < 0 || name < 0)
        return {};
    for (int r = 0; r < catalogue->RecordCount(); ++r)
        if (QString::fromStdString(catalogue->RowAt(r)[key].toText()) == code)
            return QString::fromStdString(catalogue->RowAt(r)[name].toText());
    return {};
}

// With a catalogue the name is looked up again from the trimmed code, so it fits the code even if
// the name box was not updated, for instance after the code was set by program.
QString ReportForm::boxName(TWzKbmMemTable* catalogue, const QLineEdit* code, const QLineEdit* name) const {
    return catalogue ? codeName(catalogue, code->text().trimmed()) : name->text();
}

// No value and an empty value differ: SETTIEUDE() skips a heading without a value, while an empty
// one is written over the target. The session's lookups may be unset; a system variable then reads
// as empty.
std::optional<QString> ReportForm::HeadingValue(HeadingText text) const {
    const auto sysvar = [this](const char* name) {
        return Session.sysvar ? Session.sysvar(QString::fromLatin1(name)) : QString();
    };
    // The number of lines comes from LevelLines(). If it returns two, indexes 0 and 1 give text
    // and index 2 gives no value, so the third heading is left alone.
    const auto levelLine = [&](std::size_t index) -> std::optional<QString> {
        const int level = Session.sysvarInt ? Session.sysvarInt(QStringLiteral("LOAIDVX")) : 0;
        const auto lines =
            ReportHeadings::LevelLines(level, Session.ten1, Session.ten2, sysvar("TEN_DV_CAP1"));
        if (index >= lines.size())
            return std::nullopt;
        return lines[index].second;
    };
    switch (text) {
    case HeadingText::Title:
        return ReportHeadings::Title(txtTitle1->text(), txtTitle2->text());
    case HeadingText::Period:
        return ReportHeadings::Period(spnQui->value(), Session.year);
    case HeadingText::PositionDate:
        return ReportHeadings::PositionDate(spnQui->value(), Session.year);
    case HeadingText::Object: {
        std::vector<ReportHeadings::ObjectLine> lines = {
            {QStringLiteral("Khối: "), txtMA_KHOI->text(),
             boxName(catalogues_.blocks, txtMA_KHOI, txtTEN_KHOI), false},
            {QStringLiteral("Đơn vị: "), txtMA_DV->text(), boxName(catalogues_.units, txtMA_DV, txtTen_DV),
             true}};
        if (txtMA_DT)
            lines.push_back({QString::fromUtf8(kind_.boxes.secondCode.heading), txtMA_DT->text(),
                             boxName(secondCatalogue(), txtMA_DT, txtTen_Dt), true});
        return ReportHeadings::Object(lines);
    }
    case HeadingText::Ten1:
        return Session.ten1;
    case HeadingText::Ten2:
        return Session.ten2;
    case HeadingText::Ten1Upper:
        return UpperText(Session.ten1);
    case HeadingText::Ten2Upper:
        return UpperText(Session.ten2);
    case HeadingText::FormNumber:
        return lMau_So;
    case HeadingText::ChapterCode:
        return sysvar("MCHUONG_BC");
    case HeadingText::ChapterLine:
        return QStringLiteral("Mã chương: ") + sysvar("MCHUONG_BC");
    case HeadingText::BudgetUserCode:
        return sysvar("MSDVSDNS");
    case HeadingText::ReportingUnit:
        return QStringLiteral("Đơn vị báo cáo: ") + Session.ten2;
    case HeadingText::ClosingHeading:
        // An empty closing heading is turned into no value, which keeps the layout's own text.
        if (const QString closing = ReportHeadings::ClosingHeading(spnQui->value()); !closing.isEmpty())
            return closing;
        return std::nullopt;
    case HeadingText::LevelLine1:
        return levelLine(0);
    case HeadingText::LevelLine2:
        return levelLine(1);
    case HeadingText::LevelLine3:
        return levelLine(2);
    }
    return std::nullopt;
}

// Texts are written into the layout currently in rp, so this must run after the layout is loaded
// and again after each reload. Variables go to rpData, which is separate from the layout.
void ReportForm::SETTIEUDE() {
    for (const Heading& heading : kind_.headings) {
        const std::optional<QString> value = HeadingValue(heading.text);
        if (!value)
            continue;
        const QString target = QString::fromLatin1(heading.target);
        if (heading.variable)
            rpData.variables[target] = *value;
        else
            rp.SetText(target, *value);
    }
}

void ReportForm::cmdChap_NhanClick() {
    ReportPipeline::Run(*this);
}

void ReportForm::ShowCrossTab(const TWzKbmMemTable& lines, const TWzKbmMemTable& amounts,
                              const TWzKbmMemTable& columns) {
    // Kept in a member because XlsDs and rpData hold plain pointers to its table. Building a new
    // cross-tab destroys the old table, so both pointers are set again below before anything is
    // shown.
    crossTab_ = std::make_unique<CrossTab>(buildCrossTab(lines, amounts, columns));
    if (kind_.columnListForDevelopers && Session.developer) {
        TDbBrowser browser(this);
        browser.DataSet = const_cast<TWzKbmMemTable*>(&columns);
        browser.FormCapTion = QStringLiteral("Danh sách cột");
        browser.Execute();
    }
    XlsDs = crossTab_->table.get();
    rpData.dataSets["P1"] = crossTab_->table.get();

    const auto blocks = planBlocks(crossTab_->table->FieldCount(), crossTab_->fixedCount, kind_.crossFirst,
                                   kind_.crossFurther);
    std::vector<ReportLayout> layouts;
    layouts.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Three blocks use ReportTmp once and ReportTmp2 twice. Loading comes first, since
        // styling, headings and the block's columns all apply to the layout in rp.
        LoadReportTmp(i == 0 ? ReportTmp.trimmed() : ReportTmp2.trimmed());
        CHANGESTYLE();
        SETCHUCDANH();
        SETTIEUDE();
        applyCrossBlock(rp, *crossTab_, blocks[i]);
        rpBeforePrint();
        // A copy is stored because the next round loads another layout into rp.
        layouts.push_back(rp);
    }
    // The addresses are taken only once the vector is complete, as growing it could move the
    // layouts. They are valid until this function returns. The parts are all given rpData as it
    // stands after the last block, so a variable cannot differ between blocks.
    std::vector<ReportRenderer::Part> parts;
    for (const ReportLayout& layout : layouts)
        parts.push_back({&layout, rpData});
    ShowDocument(parts);
}

// Opens the catalogues before the form is built. Units and blocks are opened for every kind, the
// others only where the record has a box for them. All the pointers are still handed over, and
// codeName() returns an empty name for a closed one.
std::unique_ptr<ReportForm> CreateReportForm(const ReportKind& kind, QWidget* parent) {
    TTHDMDF& dm = THDMDF();
    dm.OpenDmdv();
    OpenDataSet(&dm.qdDMKHOI);
    if (kind.boxes.account)
        OpenDataSet(&dm.qdDMTK);
    if (kind.boxes.secondCode.catalogue == SecondCatalogue::FeeItems)
        OpenDataSet(&dm.qdDMPLP2);
    if (kind.boxes.secondCode.catalogue == SecondCatalogue::OtherSources)
        OpenDataSet(&dm.qdDMNKPK);
    for (const CodeBox& box : kind.codeBoxes)
        OpenDataSet(box.catalogue == CodeCatalogue::Classifications ? &dm.qdDMLK
                    : box.catalogue == CodeCatalogue::ExpenseItems  ? &dm.qdDMMUCCHI
                    : box.catalogue == CodeCatalogue::FeeItems      ? &dm.qdDMPLP2
                                                                    : &dm.qdDMNKPK);
    // The catalogues are matched by position, so this list must follow the member order of
    // ReportForm::Catalogues.
    return std::make_unique<ReportForm>(kind, ReportSession::FromDataModule(),
                                        ReportForm::Catalogues{&dm.qdDMDV, &dm.qdDMKHOI, &dm.qdDMTK,
                                                               &dm.qdDMPLP2, &dm.qdDMNKPK, &dm.qdDMLK,
                                                               &dm.qdDMMUCCHI},
                                        parent);
}
