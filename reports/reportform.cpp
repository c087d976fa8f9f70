/*
 * Builds the common report dialog from a ReportSpec and carries an accepted run through to the
 * preview. The constructor creates one memory table per statement, lays out the boxes and installs
 * replaceable functions for fetching and for the developer marker. Accepting checks the input,
 * loads the layout, binds one set of inputs to all statements, fetches them together and then
 * shows either a single layout or a series of cross-tab blocks. Hooks in the spec can replace the
 * accept or the headings altogether. The statement tables are shared by these steps and must stay
 * open until the preview has returned.
 */
#include "reportform.h"

#include "crosstab.h"
#include "developerworkbook.h"
#include "msgbox.h"
#include "reportheadings.h"
#include "reportparams.h"
#include "reportstatements.h"
#include "tdbbrowser.h"
#include "templatelocator.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzcodeboxlink.h"
#include "twzlookup.h"
#include "uppercasevalidator.h"
#include "wzfiles.h"
#include "wztext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The spec is kept by reference and must outlive the form. The catalogues are copied as plain
// pointers, so their tables must outlive it too.
ReportForm::ReportForm(const ReportSpec& spec, ReportSession session, Catalogues catalogues, QWidget* parent)
    : TBASERPForm(parent), spec_(spec), catalogues_(catalogues) {
    setObjectName(QString::fromLatin1(spec.formClass));
    Session = std::move(session);
    // statements_, statementNames_ and spec_.statements run in parallel: the same index means the
    // same statement in all three. The accept relies on this when it looks up data set names, so
    // entries must not be added to or reordered in just one of them.
    for (const ReportStatement& s : spec.statements) {
        auto table = std::make_unique<TWzKbmMemTable>();
        ReportStatements::Assign(*table, s.statement);
        statements_.push_back(std::move(table));
        statementNames_.push_back(QString::fromLatin1(s.table));
    }

    auto* grid = grid_ = new QGridLayout(ClientArea());
    auto label = [this](const QString& text) { return new QLabel(text, ClientArea()); };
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
    // Zero has to stay in the range because SetConsolidated sets it, and a QSpinBox clamps values
    // outside its limits.
    spnQui->setRange(0, 4);
    spnQui->setEnabled(spec.quarterEnabled);
    txtMA_KHOI = box("txtMA_KHOI");
    txtTEN_KHOI = box("txtTEN_KHOI", true);
    txtMA_DV = box("txtMA_DV");
    txtTen_DV = box("txtTen_DV", true);
    for (QLineEdit* code : {txtMA_KHOI, txtMA_DV}) {
        code->setValidator(new UpperCaseValidator(code));
        code->setMaximumWidth(120);
    }
    grid->addWidget(label(QStringLiteral("Tiêu đề báo cáo")), 0, 0);
    grid->addWidget(txtTitle1, 0, 1, 1, 2);
    grid->addWidget(txtTitle2, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Quí")), 2, 0);
    grid->addWidget(spnQui, 2, 1);
    grid->addWidget(label(QStringLiteral("Khối đơn vị")), 3, 0);
    grid->addWidget(txtMA_KHOI, 3, 1);
    grid->addWidget(txtTEN_KHOI, 3, 2);
    grid->addWidget(label(QStringLiteral("Đơn vị")), 4, 0);
    grid->addWidget(txtMA_DV, 4, 1);
    grid->addWidget(txtTen_DV, 4, 2);
    grid->setColumnStretch(2, 1);
    resize(620, 260);

    // Only administrators and developers report on a block.
    txtMA_KHOI->setEnabled(Session.administrator || Session.developer);

    // Without a catalogue a code box gets no lookup and its name box is not filled from the code.
    auto link = [this](QLineEdit* code, QLineEdit* name, TWzKbmMemTable* catalogue, const QString& caption) {
        if (!catalogue)
            return;
        auto* lookup = new TWzLookup(this);
        lookup->LookupDataSet = catalogue;
        lookup->KeyField = lookup->SearchField = QStringLiteral("MA_HIEU");
        lookup->FormCapTion = caption;
        lookup->LookupType = 11;
        auto* codeLink = new TWzCodeBoxLink(code, lookup, QStringLiteral("MA_HIEU"), caption);
        codeLink->OnAccepted = [this, name, catalogue](const QString& value) { name->setText(codeName(catalogue, value)); };
        // textEdited is emitted for the user's typing but not for setText, so a code set by the
        // program does not refresh the name through this connection. SETTIEUDE therefore looks the
        // name up again.
        connect(code, &QLineEdit::textEdited, name, [this, name, catalogue](const QString& value) {
            name->setText(codeName(catalogue, value.trimmed()));
        });
    };
    link(txtMA_KHOI, txtTEN_KHOI, catalogues_.blocks, QStringLiteral("Chọn khối"));
    link(txtMA_DV, txtTen_DV, catalogues_.units, QStringLiteral("Chọn đơn vị"));

    Fetch = [](const std::vector<TWzKbmMemTable*>& tables) {
        TWait wait(QStringLiteral("Đang thực hiện ....."));
        return wait.Start1([&] { THDMDF().qMDS.GetMultiQueryData(tables); });
    };
    DeveloperMarker = [] { return DeveloperMarkerPresent(); };
    // Runs last, so the spec's setup finds the boxes, statements and lookups in place and can
    // override the default Fetch and DeveloperMarker.
    if (spec.setup)
        spec.setup(*this);
}

ReportForm::~ReportForm() = default;

// The name is matched without regard to letter case. The form keeps ownership of the table
// returned.
TWzKbmMemTable* ReportForm::Statement(const QString& table) const {
    for (std::size_t i = 0; i < statements_.size(); ++i)
        if (statementNames_[i].compare(table, Qt::CaseInsensitive) == 0)
            return statements_[i].get();
    return nullptr;
}

std::vector<TWzKbmMemTable*> ReportForm::Statements() const {
    std::vector<TWzKbmMemTable*> tables;
    for (const auto& s : statements_)
        tables.push_back(s.get());
    return tables;
}

// The tables are held through unique_ptr, so a reference returned earlier stays valid when the
// vector grows. Names are matched without regard to letter case.
TWzKbmMemTable& ReportForm::OwnTable(const QString& name) {
    for (auto& [tableName, table] : ownTables_)
        if (tableName.compare(name, Qt::CaseInsensitive) == 0)
            return *table;
    ownTables_.emplace_back(name, std::make_unique<TWzKbmMemTable>());
    return *ownTables_.back().second;
}

// A title box spans two columns and is met twice, which does no harm. The row itself remains in
// the grid, so the numbers of the other rows do not change.
void ReportForm::HideRow(int row) {
    for (int column = 0; column < grid_->columnCount(); ++column)
        if (QLayoutItem* item = grid_->itemAtPosition(row, column); item && item->widget())
            item->widget()->hide();
}

// The constructor fills rows 0 to 4, so the first added row is 5. The label takes column 0 and the
// boxes follow from column 1.
int ReportForm::AddRow(const QString& label, const std::vector<QWidget*>& widgets) {
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, ClientArea()), row, 0);
    for (std::size_t i = 0; i < widgets.size(); ++i)
        grid_->addWidget(widgets[i], row, static_cast<int>(i) + 1);
    return row;
}

// Disabling the unit box also affects the accept, which passes its enabled state to
// UnitCheckMessage. Nothing here enables the boxes again.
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

// Gives an empty name when the catalogue is null or not open, the code is empty or a field is
// absent. The code must match exactly, so callers trim it first; the first matching record wins.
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

// A headings hook in the spec replaces everything below, including the report variables. The texts
// go into the current `rp`, so this has to run again after each layout load.
void ReportForm::SETTIEUDE() {
    if (spec_.headings) {
        spec_.headings(*this);
        return;
    }
    const auto sysvar = Session.sysvar ? Session.sysvar : [](const QString&) { return QString(); };
    rp.SetText(QStringLiteral("txtTITLE"), ReportHeadings::Title(txtTitle1->text(), txtTitle2->text()));
    rp.SetText(QStringLiteral("txtTHOIGIAN"), ReportHeadings::Period(spnQui->value(), Session.year));
    // With a catalogue the name is looked up from the code now in the box; without one the text of
    // the name box is used.
    const auto name = [this](TWzKbmMemTable* catalogue, QLineEdit* code, QLineEdit* nameBox) {
        return catalogue ? codeName(catalogue, code->text().trimmed()) : nameBox->text();
    };
    rp.SetText(QStringLiteral("txtDOITUONG"),
               ReportHeadings::Object(
                   {{QStringLiteral("Khối: "), txtMA_KHOI->text(), name(catalogues_.blocks, txtMA_KHOI, txtTEN_KHOI), false},
                    {QStringLiteral("Đơn vị: "), txtMA_DV->text(), name(catalogues_.units, txtMA_DV, txtTen_DV), true}}));
    if (spec_.unitNamesUpper) {
        rp.SetText(QStringLiteral("txtTEN_CQ1"), UpperText(Session.ten1));
        rp.SetText(QStringLiteral("txtTEN_C2"), UpperText(Session.ten2));
    }
    if (spec_.setsFormNumber)
        rpData.variables["VMAU_SO"] = lMau_So;
    rpData.variables["VCHUONG"] = sysvar(QStringLiteral("MCHUONG_BC"));
    rpData.variables["VMA_NS"] = sysvar(QStringLiteral("MSDVSDNS"));
    rpData.variables["VTEN_CQ2"] = Session.ten2;
    if (spec_.setsTenCq1Variable)
        rpData.variables["VTEN_CQ1"] = Session.ten1;
}

void ReportForm::cmdChap_NhanClick() {
    if (spec_.accept) {
        spec_.accept(*this);
        return;
    }
    const QString block = txtMA_KHOI->text().trimmed();
    const QString unit = txtMA_DV->text().trimmed();
    // Clears results left by a run that ended early, since a failed fetch or an exception skips
    // the closing at the end.
    for (const auto& s : statements_)
        s->Close();
    if (spec_.unitRequired) {
        const QString refused = UnitCheckMessage(unit, Session.administrator, Session.developer, txtMA_DV->isEnabled());
        if (!refused.isEmpty()) {
            MsgBox(MsgDefault::Ok, refused, MsgType::Error, MsgButtons::Ok);
            return;
        }
    }
    // A report without its layout is refused before anything is fetched.
    if (ReportTmp.trimmed().isEmpty())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + TemplateLocator::Find(TemplateLocator::kReports, QString())).toStdString());
    // Blocks after the first use ReportTmp2. It is required up front, even if the data turns out
    // to need one block, because the number of blocks is known only after the fetch.
    if (spec_.output == ReportOutput::CrossTab && ReportTmp2.trimmed().isEmpty())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + TemplateLocator::Find(TemplateLocator::kReports, QString())).toStdString());
    // The result can be ignored: false means a blank ReportTmp, which was refused above, and an
    // unreadable layout raises.
    RunTemplatePipeline();

    ReportBindInputs inputs{Session.unit2, Session.year, lLoai_Bc, spnQui->value(), block, unit, {}};
    // The hook runs once, before the loop binds the same inputs to each statement.
    if (spec_.beforeBind)
        spec_.beforeBind(*this, inputs);
    for (const auto& s : statements_)
        BindReportParams(*s, inputs);
    if (!Fetch(Statements()))
        return;

    if (spec_.output == ReportOutput::CrossTab) {
        showCrossTab();
    } else {
        // Chooses the main result, which also becomes XlsDs. By default it is the second
        // statement, or the only one, registered under the spec's dataSetName. If any statement
        // names a data set, the first named one is taken instead and each named one is registered
        // under its own name. With three statements of which only the third is named, the result
        // moves from index 1 to index 2. The spec must have at least one statement.
        TWzKbmMemTable* result = statements_.size() > 1 ? statements_[1].get() : statements_[0].get();
        bool named = false;
        for (std::size_t i = 0; i < statements_.size(); ++i)
            if (const char* dataSet = spec_.statements[i].dataSet) {
                if (!named)
                    result = statements_[i].get();
                named = true;
                rpData.dataSets[QString::fromLatin1(dataSet)] = statements_[i].get();
            }
        XlsDs = result;
        if (!named)
            rpData.dataSets[spec_.dataSetName] = result;
        // DeveloperMarker is checked for being set first, because calling an empty std::function
        // throws.
        if (spec_.developerXlsx && Session.developer && DeveloperMarker && DeveloperMarker()) {
            // A developer aid: a workbook that cannot be written is no reason to withhold the report.
            try {
                WriteDeveloperWorkbook(*result, QString::fromLatin1(spec_.developerXlsx));
            } catch (const std::exception&) {
            }
        }
        ShowRp();
    }
    // Closed only now because rpData holds pointers to these tables and the preview is rendered
    // from their rows.
    for (const auto& s : statements_)
        s->Close();
}

// The spec must provide all three statements named here, as their tables are dereferenced
// directly. The cross-tab is kept in a member because XlsDs and rpData go on pointing to its table
// after this method returns.
void ReportForm::showCrossTab() {
    TWzKbmMemTable* amounts = Statement(QStringLiteral("qdKetQUa"));
    TWzKbmMemTable* columns = Statement(QStringLiteral("qdDTPS"));
    TWzKbmMemTable* lines = Statement(QStringLiteral("qdChiTieu"));
    crossTab_ = std::make_unique<CrossTab>(buildCrossTab(*lines, *amounts, *columns));
    if (spec_.columnListViewer && Session.developer) {
        TDbBrowser browser(this);
        browser.DataSet = columns;
        browser.FormCapTion = QStringLiteral("Danh sách cột");
        browser.Execute();
    }
    XlsDs = crossTab_->table.get();
    rpData.dataSets["P1"] = crossTab_->table.get();

    const auto blocks = planBlocks(crossTab_->table->FieldCount(), crossTab_->fixedCount, spec_.crossFirst,
                                   spec_.crossFurther);
    blockLayouts_.clear();
    blockLayouts_.reserve(blocks.size());
    // Each block starts from a freshly loaded layout, so styles, signatures and headings are
    // applied again before the block's columns. Three blocks load ReportTmp, ReportTmp2 and
    // ReportTmp2. The finished layout is then copied, since the next pass overwrites `rp`.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        LoadReportTmp(i == 0 ? ReportTmp.trimmed() : ReportTmp2.trimmed());
        CHANGESTYLE();
        SETCHUCDANH();
        SETTIEUDE();
        applyCrossBlock(rp, *crossTab_, blocks[i]);
        rpBeforePrint();
        blockLayouts_.push_back(rp);
    }
    std::vector<ReportRenderer::Part> parts;
    // Parts point into blockLayouts_, so they are collected only once that vector is complete; a
    // later reallocation would leave the pointers dangling.
    for (const ReportLayout& layout : blockLayouts_)
        parts.push_back({&layout, rpData});
    ShowDocument(parts);
}

// An unknown class returns before the data module is touched. The account catalogue is opened only
// for specs with an account box, though its pointer is always passed on.
std::unique_ptr<ReportForm> CreateReportForm(const QString& formClass, QWidget* parent) {
    const ReportSpec* spec = FindReportSpec(formClass);
    if (!spec)
        return nullptr;
    TTHDMDF& dm = THDMDF();
    dm.OpenDmdv();
    OpenDataSet(&dm.qdDMKHOI);
    if (spec->accountBox)
        OpenDataSet(&dm.qdDMTK);
    return std::make_unique<ReportForm>(*spec, ReportSession::FromDataModule(),
                                        ReportForm::Catalogues{&dm.qdDMDV, &dm.qdDMKHOI, &dm.qdDMTK}, parent);
}
