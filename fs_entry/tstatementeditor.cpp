#include "tstatementeditor.h"

#include "lineamount.h"

#include "bandedheaderview.h"
#include "cellrules.h"
#include "columnspecs.h"
#include "dataerror.h"
#include "documentconverter.h"
#include "exportfiledialog.h"
#include "fetchmergeaction.h"
#include "footerbar.h"
#include "gridworkbookexport.h"
#include "groupedlinesmodel.h"
#include "msgbox.h"
#include "notessectionlayout.h"
#include "pivotsaveplan.h"
#include "rowpresentation.h"
#include "statementcelldelegate.h"
#include "statementparams.h"
#include "statements.h"
#include "tdbbrowser.h"
#include "tlays02bthform.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"
#include "waitnote.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Display updates stay off while a pass writes many cells, whatever way the pass ends.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (w) {
                w->setUpdatesEnabled(false);
                widgets_.push_back(w);
            }
    }
    ~UpdatesSuspended() {
        for (QWidget* w : widgets_)
            w->setUpdatesEnabled(true);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    std::vector<QWidget*> widgets_;
};

void hideColumn(QAbstractItemView* view, int column, bool hidden) {
    if (auto* t = qobject_cast<QTableView*>(view))
        t->setColumnHidden(column, hidden);
    if (auto* t = qobject_cast<QTreeView*>(view))
        t->setColumnHidden(column, hidden);
}

void setWidth(QAbstractItemView* view, int column, int width) {
    if (auto* t = qobject_cast<QTableView*>(view))
        t->setColumnWidth(column, width);
    if (auto* t = qobject_cast<QTreeView*>(view))
        t->setColumnWidth(column, width);
}

} // namespace

TStatementEditor::TStatementEditor(const StatementProfile& profile, TWzClientQuery& query, QWidget* parent,
                                   PivotSource pivot)
    : TBaseForm(parent), profile_(profile), query_(query), pivot_(std::move(pivot.pivot)),
      classifications_(std::move(pivot.columns)), columns_(profile.columns) {
    setObjectName(QString::fromStdString(profile.editorName()));
    setWindowTitle(QString::fromStdString(profile.caption));
    QFont content(QStringLiteral("DejaVu Sans"));
    content.setPixelSize(13);
    setFont(content);
    if (pivot_)
        for (const auto& field : pivot_->MeasureFields()) {
            ColumnSpec cell = MoneyColumn(field.c_str(), "");
            cell.width = profile.pivot.amountWidth;
            cell.visible = false;
            columns_.push_back(cell);
        }
    buildViews();
    int place = 0;
    for (const auto& action : profile_.actions) {
        auto* button = new QPushButton(QString::fromStdString(action.caption), Panel1);
        button->setObjectName(QString::fromStdString(action.objectName));
        button->setAutoDefault(false);
        if (auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout()))
            bar->insertWidget(place++, button);
        if (action.objectName == "cxButton1")
            cxButton1 = button;
        else if (action.objectName == "cxButton2")
            cxButton2 = button;
        else if (action.objectName == "cxButton3")
            cxButton3 = button;
        buttons_.emplace_back(&action, button);
        connect(button, &QPushButton::clicked, this, [this, &action] { RunAction(action); });
    }
    if (profile_.shape.expandChoice)
        addExpandChoice();
    if (pivot_)
        ShowBands();
    if (!profile_.note.empty()) {
        // Under the button strip, across the whole width.
        Note = new QTextEdit(this);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setReadOnly(true);
        Note->setFocusPolicy(Qt::NoFocus);
        Note->setLineWrapMode(QTextEdit::WidgetWidth);
        Note->setFixedHeight(78);
        Note->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
        // Kept as written: the note's double spaces are its own.
        Note->document()->setDefaultStyleSheet(QStringLiteral("p { margin: 0; white-space: pre-wrap; }"));
        Note->setHtml(QString::fromStdString(profile_.note));
        if (auto* form = qobject_cast<QVBoxLayout*>(layout()))
            form->addWidget(Note);
    }
    if (profile_.rows.notesLayout) {
        layout_ = std::make_unique<NotesSectionLayout>();
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { applyNotesLayout(TableRow(current)); });
    }
}

void TStatementEditor::RunAction(const Action& action) {
    switch (action.kind) {
    case ActionKind::Recompute:
        TinhCongthuc(true);
        break;
    case ActionKind::FetchMerge:
        Fetch(action.fetch);
        break;
    case ActionKind::Export:
        exportClick();
        break;
    case ActionKind::Consolidate:
        Consolidate();
        break;
    case ActionKind::CopyColumns:
        CopyColumns(action);
        break;
    case ActionKind::AddClassifications:
    case ActionKind::CarryCumulative:
    case ActionKind::AddItems:
        break;
    }
}

void TStatementEditor::ShowError(const std::exception& e) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
}

StatementChoice TStatementEditor::Choice() const {
    return {pMA_BC.isEmpty() ? profile_.maBc : pMA_BC.toStdString(), pQui, pMA_DV, pMA_DT, {}};
}

void TStatementEditor::RunQuietly(const std::function<void()>& work) {
    const bool was = programEdits_;
    programEdits_ = true;
    try {
        UpdatesSuspended quiet({view_, frozen_});
        work();
    } catch (...) {
        programEdits_ = was;
        throw;
    }
    programEdits_ = was;
    updateFooter();
}

void TStatementEditor::CopyColumns(const Action& action) {
    commitOpenEditor();
    try {
        RunQuietly([&] {
            if (!pivot_) {
                CellRules::copyEveryLine(query_, action.copies);
                return;
            }
            auto measure = [&](const std::string& suffix) {
                const auto& measures = profile_.pivot.measures;
                for (std::size_t m = 0; m < measures.size(); ++m)
                    if (measures[m].suffix == suffix)
                        return static_cast<int>(m);
                throw DataError("Không có số " + suffix + " trong bảng");
            };
            for (const auto& [target, source] : action.copies)
                pivot_->CopyMeasure(query_, measure(source), measure(target));
        });
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    if (action.recompute)
        TinhCongthuc(false);
}

void TStatementEditor::addExpandChoice() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("cxRadioGroup1"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    cxRadioGroup1 = new QButtonGroup(strip);
    const char* const choices[] = {"Mở", "Thu gọn"};
    for (int i = 0; i < 2; ++i) {
        auto* choice = new QRadioButton(QString::fromUtf8(choices[i]), strip);
        choice->setFocusPolicy(Qt::NoFocus);
        cxRadioGroup1->addButton(choice, i);
        row->addWidget(choice);
    }
    row->addStretch(1);
    cxRadioGroup1->button(0)->setChecked(true);
    connect(cxRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
        if (!tree_)
            return;
        // The cursor may be left in a group that closes: it is not taken elsewhere, which would open it
        // again.
        const bool was = adjusting_;
        adjusting_ = true;
        if (id == 0)
            tree_->expandAll();
        else
            tree_->collapseAll();
        adjusting_ = was;
    });
    if (auto* form = qobject_cast<QVBoxLayout*>(layout()))
        form->insertWidget(0, strip);
}

void TStatementEditor::CollapseGroups() {
    if (!tree_ || !groups_)
        return;
    const bool was = adjusting_;
    adjusting_ = true;
    tree_->expandAll();
    // A collapsed group's inner groups are not looked at: they show as they were when it is opened again.
    std::vector<QModelIndex> pending;
    for (int g = groups_->rowCount() - 1; g >= 0; --g)
        pending.push_back(groups_->index(g, 0));
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (!groups_->IsGroup(at))
            continue;
        std::size_t level = 0;
        for (QModelIndex outer = at.parent(); outer.isValid(); outer = outer.parent())
            ++level;
        if (RowPresentation::groupStartsCollapsed(profile_.shape, level,
                                                  groups_->GroupValue(at).toStdString())) {
            tree_->collapse(at);
            continue;
        }
        for (int r = groups_->rowCount(at) - 1; r >= 0; --r)
            pending.push_back(groups_->index(r, 0, at));
    }
    adjusting_ = was;
}

void TStatementEditor::ShowBands() {
    if (!pivot_)
        return;
    pivot_->AddBands();
    auto* table = table_;
    for (int column : pivot_->Bands()) {
        const std::string& key = pivot_->Columns()[static_cast<std::size_t>(column)].key;
        const QString band =
            QString::fromStdString(profile_.pivot.bandCaption) +
            QString::fromStdString(key.size() > 3 ? key.substr(key.size() - 3) : std::string());
        for (int m = 0; m < pivot_->MeasureCount(); ++m) {
            const std::string field = pivot_->FieldName(column, m);
            const int f = query_.FindField(field);
            for (auto& c : columns_)
                if (c.field == field && !c.visible) {
                    c.visible = true;
                    // A measure without a caption of its own is the column: it takes the band's caption.
                    const std::string& measure = profile_.pivot.measures[static_cast<std::size_t>(m)].caption;
                    c.caption = measure.empty() ? band.toStdString() : measure;
                    c.bands = measure.empty() ? std::vector<std::string>{} : std::vector{band.toStdString()};
                    query_.SetFieldDisplay(f, c.caption, 0, true);
                    header_->SetBands(f, measure.empty() ? QStringList() : QStringList{band});
                    table->setColumnHidden(f, false);
                    table->setColumnWidth(f, c.width);
                    // Bands only grow, each new one at the right.
                    header_->moveSection(header_->visualIndex(f), header_->count() - 1);
                }
        }
    }
    header_->viewport()->update();
}

void TStatementEditor::applyNotesLayout(int tableRow) {
    if (tableRow < 0 || tableRow >= query_.RecordCount())
        return;
    *layout_ = NotesSectionLayout(query_.RowAt(tableRow).value("ma_ct").toText(), *layout_);
    for (const char* field :
         {"so_cuoi", "so_dau", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "tong_cong"}) {
        const int f = query_.FindField(field);
        if (f < 0)
            continue;
        const bool show = layout_->shows(field);
        hideColumn(view_, f, !show);
        if (show && table_ && table_->columnWidth(f) == 0)
            setWidth(view_, f, columnSpec(field) ? columnSpec(field)->width : 137);
        if (field[0] == 'c' && !layout_->caption(field[3] - '0').empty()) {
            query_.SetFieldDisplay(f, layout_->caption(field[3] - '0'), 0, true);
            emit model_->headerDataChanged(Qt::Horizontal, f, f);
        }
    }
    for (const char* field : {"ma_kh", "ten_kh"}) {
        const int f = query_.FindField(field);
        if (f >= 0)
            hideColumn(view_, f, !layout_->customersShown());
    }
    // Band widths count from the designed width of so_dau, not its current one, which the last band set.
    auto band = [this](std::initializer_list<const char*> fields) {
        std::vector<BandedHeaderView::BandMember> members;
        for (const char* field : fields)
            if (const ColumnSpec* spec = columnSpec(field))
                members.push_back({query_.FindField(field), spec->width});
        return members;
    };
    const ColumnSpec* start = columnSpec("so_dau");
    header_->SetBandWidth(band({"stt", "ten_hieu", "tong_cong", "ma_kh", "ten_kh"}),
                          layout_->lineBandWidth());
    header_->SetBandWidth(band({"so_cuoi", "so_dau", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7"}),
                          layout_->amountBandWidth(start ? start->width : 140));
    header_->viewport()->update();
}

void TStatementEditor::exportClick() {
    QString selected;
    const QString xlsx = QStringLiteral("Excel Workbook (*.xlsx)");
    const QString name =
        AskExportFile(this, QStringLiteral("Luu file Excel"), windowTitle(), QStringLiteral(".xlsx"),
                      {xlsx, QStringLiteral("Excel 97-2003 Workbook (*.xls)")}, &selected);
    if (name.isEmpty())
        return;
    if (!ExportTo(name, !selected.isEmpty() && selected != xlsx).isEmpty())
        QMessageBox::information(this, QApplication::applicationName(),
                                 QStringLiteral("Xuat du lieu thanh cong!"));
}

QString TStatementEditor::ExportTo(QString fileName, bool xlsFormat) {
    commitOpenEditor();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        xlsFormat = false;
    else if (suffix == QLatin1String("xls"))
        xlsFormat = true;
    else
        fileName += xlsFormat ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
    try {
        if (!xlsFormat) {
            GridWorkbookExport::Export(*model_, fileName, header_);
            return fileName;
        }
        // The older format goes through a workbook beside it, converted, then moved in whole.
        const QFileInfo target(fileName);
        const QString work = target.absolutePath() + QStringLiteral("/.~") + target.completeBaseName() +
                             QStringLiteral(".xlsx");
        GridWorkbookExport::Export(*model_, work, header_);
        const QString converted = target.absolutePath() + QStringLiteral("/.~") + target.completeBaseName() +
                                  QStringLiteral(".xls");
        try {
            convert(work, converted, QStringLiteral("xls"));
        } catch (...) {
            QFile::remove(work);
            QFile::remove(converted);
            throw;
        }
        QFile::remove(work);
        QFile::remove(fileName);
        if (!QFile::rename(converted, fileName)) {
            QFile::remove(converted);
            throw WorkbookWriteError("Không ghi được tệp " + fileName.toStdString());
        }
        return fileName;
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return {};
    }
}

bool TStatementEditor::Fetch(const FetchSpec& spec) {
    std::vector<std::string> columns = spec.columns;
    if (!spec.choices.empty()) {
        TLayS02BTHForm ask(this);
        ask.SetChoice(spec.presetChoice);
        if (ask.exec() != QDialog::Accepted)
            return false;
        const int choice = ask.Choice();
        if (choice < 0 || choice >= static_cast<int>(spec.choices.size()))
            return false;
        columns = spec.choices[static_cast<std::size_t>(choice)];
    } else if (MsgBox(MsgDefault::Yes, QStringLiteral("Có chắc chắn lấy số liệu từ các báo cáo khác không?"),
                      MsgType::Confirmation, MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes) {
        return false;
    }
    commitOpenEditor();
    TWzKbmMemTable fill, fetched;
    fill.SetStatement(spec.fill);
    BindStatementParams(fill, Choice());
    std::vector<TWzKbmMemTable*> request{&fill};
    if (spec.read.name) {
        fetched.SetStatement(spec.read);
        request.push_back(&fetched);
    }
    TWzKbmMemTable& rows = spec.read.name ? fetched : fill;
    TWait wait(QStringLiteral("Đang thực hiện lấy số liệu..."));
    if (!wait.Start1([&] { THDMDF().qMDS.GetMultiQueryData(request); }))
        return false;
    if (spec.browse) {
        TDbBrowser browser;
        browser.DataSet = &rows;
        browser.Execute();
    }
    try {
        query_.CheckBrowseMode();
        UpdatesSuspended quiet({view_, frozen_});
        const bool was = programEdits_;
        programEdits_ = true;
        try {
            FetchMergeAction::merge(query_, rows,
                                    {spec.key, columns, spec.skipKeys, profile_.cellRules, pQui});
        } catch (...) {
            programEdits_ = was;
            throw;
        }
        programEdits_ = was;
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (spec.recompute)
        TinhCongthuc(false);
    updateFooter();
    if (!spec.choices.empty())
        startOnFirstFocusableLine();
    return true;
}

bool TStatementEditor::Consolidate() {
    commitOpenEditor();
    if (MsgBox(
            MsgDefault::No,
            QStringLiteral("Số liệu đã sửa sẽ bị thay bằng số tổng hợp từ báo cáo của các đơn vị. Tiếp tục?"),
            MsgType::Confirmation, MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes)
        return false;
    if (query_.Active() && query_.UpdatesPending()) {
        const int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                                  MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
        if (answer == MsgResult::Cancel || (answer == MsgResult::Yes && !Save()))
            return false;
    }
    // The server computes and writes in one call; when it refuses, the lines on screen stay as they are.
    try {
        TWzClientQuery call(&THDMDF().CnnPool);
        call.SetStatement(profile_.calls.create);
        StatementChoice again = Choice();
        again.values = {{"ptinh_sl", Value(std::int64_t{1})}};
        BindStatementParams(call, again);
        call.Fetch();
        call.Close();
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    try {
        UpdatesSuspended quiet({view_, frozen_});
        if (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert)
            query_.Cancel();
        query_.CancelUpdates();
        query_.Fetch();
        THDMDF().SetFldFlag(query_);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (profile_.formula.enabled)
        TinhCongthuc(false);
    startOnFirstFocusableLine();
    return true;
}

TStatementEditor::~TStatementEditor() {
    // The views go before the model they show.
    delete frozen_;
    delete view_;
}

const ColumnSpec* TStatementEditor::columnSpec(std::string_view field) const {
    for (const auto& c : columns_)
        if (sameFieldName(c.field, field))
            return &c;
    return nullptr;
}

void TStatementEditor::buildViews() {
    model_ = new TWzMemTableModel(this);
    model_->SetDataSet(&query_);
    model_->SetAmountFormat({0, true, true});
    applyFieldDisplay();

    auto* box = new QVBoxLayout(ClientArea());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    box->addLayout(row, 1);

    const bool grouped = profile_.shape.kind == ShapeKind::Grouped;
    const bool anyFrozen = std::any_of(columns_.begin(), columns_.end(),
                                       [](const ColumnSpec& c) { return c.frozen && c.visible; });
    if (grouped) {
        groups_ = new GroupedLinesModel(model_, profile_.shape.groups, profile_.shape.sumColumns,
                                        profile_.shape.groupFooters, this);
        // An item's heading line carries the item's name, which its group's caption shows beside the code.
        if (!profile_.rows.headingWhenNull.empty())
            groups_->NameGroupsByHeading(profile_.rows.headingWhenNull, "ten_ct");
    }
    delegate_ = new StatementCellDelegate(
        profile_.rows, columns_, query_, [this](const QModelIndex& i) { return TableRow(i); }, pQui, this);

    auto makeView = [&](bool frozenPart) -> QAbstractItemView* {
        QAbstractItemView* v;
        auto* header = new BandedHeaderView;
        if (grouped) {
            auto* t = new QTreeView;
            t->setModel(groups_);
            t->setHeader(header);
            t->setUniformRowHeights(true);
            t->setItemsExpandable(true);
            t->setAllColumnsShowFocus(false);
            // The branches stand in the column of the group labels, wherever it is.
            t->setTreePosition(query_.FindField(profile_.shape.groups.front().field));
            if (!frozenPart && anyFrozen) {
                t->setRootIsDecorated(false);
                t->setIndentation(0);
            }
            v = t;
        } else {
            auto* t = new QTableView;
            t->setModel(model_);
            t->setHorizontalHeader(header);
            t->verticalHeader()->hide();
            t->verticalHeader()->setDefaultSectionSize(25);
            t->setWordWrap(profile_.wrapLines);
            if (profile_.wrapLines)
                t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            v = t;
        }
        header->setParent(v);
        header->SetBandsVisible(grouped || pivot_ ||
                                std::any_of(columns_.begin(), columns_.end(),
                                            [](const ColumnSpec& c) { return !c.bands.empty(); }));
        v->setItemDelegate(delegate_);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectItems);
        // A tree places its lines late and hides an editor opened before; it opens one at the first key.
        v->setEditTriggers((grouped ? QAbstractItemView::NoEditTriggers : QAbstractItemView::CurrentChanged) |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        v->setTabKeyNavigation(true);
        applyColumns(v, header, frozenPart);
        return v;
    };

    view_ = makeView(false);
    view_->setObjectName(QStringLiteral("GrdBaseDmView"));
    table_ = qobject_cast<QTableView*>(view_);
    tree_ = qobject_cast<QTreeView*>(view_);
    header_ = static_cast<BandedHeaderView*>(table_ ? table_->horizontalHeader() : tree_->header());
    if (anyFrozen) {
        frozen_ = makeView(true);
        frozen_->setObjectName(QStringLiteral("FrozenBand"));
        // Its columns take no focus; taking the focus would also move the shared cursor on by one.
        frozen_->setFocusPolicy(Qt::NoFocus);
        // It shares the cursor but never edits: an editor there would sit in a hidden column.
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setTabKeyNavigation(false);
        frozen_->setSelectionModel(view_->selectionModel());
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        int width = frozen_->frameWidth() * 2;
        auto* fh = static_cast<QHeaderView*>(grouped ? static_cast<QTreeView*>(frozen_)->header()
                                                     : static_cast<QTableView*>(frozen_)->horizontalHeader());
        for (int c = 0; c < fh->count(); ++c)
            if (!fh->isSectionHidden(c))
                width += fh->sectionSize(c);
        frozen_->setFixedWidth(width);
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setValue);
        if (grouped) {
            auto* ft = static_cast<QTreeView*>(frozen_);
            connect(ft, &QTreeView::expanded, tree_, &QTreeView::expand);
            connect(ft, &QTreeView::collapsed, tree_, &QTreeView::collapse);
            connect(tree_, &QTreeView::expanded, ft, &QTreeView::expand);
            connect(tree_, &QTreeView::collapsed, ft, &QTreeView::collapse);
        }
        row->addWidget(frozen_);
    }
    view_->setHorizontalScrollBarPolicy(anyFrozen ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    row->addWidget(view_, 1);

    if (!profile_.shape.sumColumns.empty()) {
        auto* footerRow = new QHBoxLayout;
        footerRow->setSpacing(0);
        auto* frozenFooter = new QWidget;
        if (frozen_)
            frozenFooter->setFixedWidth(frozen_->width());
        footerRow->addWidget(frozenFooter);
        frozenFooter->setVisible(frozen_ != nullptr);
        footer_ = new FooterBar(header_);
        footer_->setObjectName(QStringLiteral("Footer"));
        footerRow->addWidget(footer_, 1);
        box->addLayout(footerRow);
    }
    emptyNote_ = new QLabel(QStringLiteral("Không có dữ liệu"), view_->viewport());
    emptyNote_->setObjectName(QStringLiteral("EmptyNote"));
    emptyNote_->setAlignment(Qt::AlignCenter);
    emptyNote_->move(20, 20);
    emptyNote_->adjustSize();

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { keepCursorOnFocusable(c, p); });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { onCellChanged(tl, br); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Rows read again come with the server's field definitions and a fresh header.
        if (!pivot_) {
            applyFieldDisplay();
            applyColumns(view_, header_, false);
            if (frozen_)
                applyColumns(frozen_, headerOf(frozen_), true);
        }
        if (tree_)
            tree_->expandAll();
        if (auto* ft = qobject_cast<QTreeView*>(frozen_))
            ft->expandAll();
        updateFooter();
        updateEmptyNote();
    });
    updateFooter();
    updateEmptyNote();
}

BandedHeaderView* TStatementEditor::headerOf(QAbstractItemView* view) {
    if (auto* t = qobject_cast<QTableView*>(view))
        return static_cast<BandedHeaderView*>(t->horizontalHeader());
    return static_cast<BandedHeaderView*>(static_cast<QTreeView*>(view)->header());
}

void TStatementEditor::applyFieldDisplay() {
    for (const auto& c : columns_) {
        int f = query_.FindField(c.field);
        if (f >= 0)
            query_.SetFieldDisplay(f, c.caption, 0, c.visible);
    }
    if (profile_.shape.kind == ShapeKind::Grouped) {
        int g = query_.FindField(profile_.shape.groups.front().field);
        if (g >= 0)
            query_.SetFieldDisplay(g, profile_.shape.groupColumnCaption, 0, true);
    }
}

void TStatementEditor::applyColumns(QAbstractItemView* view, BandedHeaderView* header, bool frozenPart) {
    const int count = query_.FieldCount();
    const bool grouped = profile_.shape.kind == ShapeKind::Grouped;
    const int groupColumn = grouped ? query_.FindField(profile_.shape.groups.front().field) : -1;
    const bool anyFrozen = std::any_of(columns_.begin(), columns_.end(),
                                       [](const ColumnSpec& c) { return c.frozen && c.visible; });
    for (int f = 0; f < count; ++f) {
        const ColumnSpec* spec = columnSpec(query_.FieldDefs()[static_cast<std::size_t>(f)].name);
        bool visible = spec && spec->visible && (spec->frozen == frozenPart || !anyFrozen);
        int width = spec ? spec->width : 80;
        // The grouping field shows the group labels in the tree's first column.
        if (f == groupColumn) {
            visible = frozenPart || !anyFrozen;
            // Inner groups' labels stand indented under the outer ones.
            width = profile_.shape.groupColumnWidth > 0
                        ? profile_.shape.groupColumnWidth
                        : 150 + 50 * static_cast<int>(profile_.shape.groups.size() - 1);
            // Room for the items' names beside their codes.
            if (profile_.shape.groupColumnWidth <= 0 && !profile_.rows.headingWhenNull.empty())
                width += 150;
        }
        hideColumn(view, f, !visible);
        if (visible)
            setWidth(view, f, width);
        QStringList bands;
        if (spec)
            for (const auto& b : spec->bands)
                bands << QString::fromStdString(b);
        header->SetBands(f, bands);
    }
    int visual = 0;
    if (groupColumn >= 0)
        header->moveSection(header->visualIndex(groupColumn), visual++);
    for (const auto& c : columns_) {
        int f = query_.FindField(c.field);
        if (f >= 0 && f != groupColumn)
            header->moveSection(header->visualIndex(f), visual++);
    }
    header->SetCaptionHeight(profile_.headerHeight);
    header->setStretchLastSection(false);
}

int TStatementEditor::TableRow(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    return groups_ ? groups_->SourceRow(index) : index.row();
}

QModelIndex TStatementEditor::IndexOf(int tableRow, std::string_view field) const {
    const int column = query_.FindField(field);
    if (tableRow < 0 || column < 0)
        return {};
    return groups_ ? groups_->FromSourceRow(tableRow, column) : model_->index(tableRow, column);
}

int TStatementEditor::CurrentTableRow() const {
    return TableRow(view_->currentIndex());
}

QString TStatementEditor::CurrentField() const {
    const QModelIndex i = view_->currentIndex();
    if (!i.isValid() || i.column() >= query_.FieldCount())
        return {};
    return QString::fromStdString(query_.FieldDefs()[static_cast<std::size_t>(i.column())].name);
}

QModelIndex TStatementEditor::nextRowIndex(const QModelIndex& from, bool down) const {
    if (!from.isValid())
        return {};
    if (tree_) {
        QModelIndex next = down ? tree_->indexBelow(from) : tree_->indexAbove(from);
        return next.isValid() ? next.sibling(next.row(), from.column()) : next;
    }
    const int row = from.row() + (down ? 1 : -1);
    return row >= 0 && row < model_->rowCount() ? model_->index(row, from.column()) : QModelIndex();
}

QModelIndex TStatementEditor::nextFocusableLine(const QModelIndex& from, bool down,
                                                std::string_view field) const {
    const int column = query_.FindField(field);
    for (QModelIndex i = nextRowIndex(from, down); i.isValid(); i = nextRowIndex(i, down)) {
        const int row = TableRow(i);
        if (row >= 0 && RowPresentation::canFocus(profile_.rows, query_.RowAt(row)))
            return column >= 0 ? i.sibling(i.row(), column) : i;
    }
    return {};
}

QModelIndex TStatementEditor::focusableInRow(const QModelIndex& from, bool right) const {
    const QHeaderView* h = header_;
    for (int v = h->visualIndex(from.column()) + (right ? 1 : -1); v >= 0 && v < h->count();
         v += right ? 1 : -1) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        QModelIndex i = from.sibling(from.row(), logical);
        if (delegate_->CanEdit(i))
            return i;
    }
    return {};
}

QModelIndex TStatementEditor::nextFocusableCell(const QModelIndex& from, bool forward) const {
    if (QModelIndex cell = focusableInRow(from, forward); cell.isValid())
        return cell;
    for (QModelIndex line = nextRowIndex(from, forward); line.isValid(); line = nextRowIndex(line, forward)) {
        // From beyond the line's far edge, so that its first (or last) column counts too.
        const QModelIndex edge =
            line.sibling(line.row(), header_->logicalIndex(forward ? 0 : header_->count() - 1));
        if (delegate_->CanEdit(edge))
            return edge;
        if (QModelIndex cell = focusableInRow(edge, forward); cell.isValid())
            return cell;
    }
    return {};
}

QModelIndex TStatementEditor::landingCell(const QModelIndex& index) const {
    if (!index.isValid() || delegate_->CanEdit(index))
        return index;
    QModelIndex cell = focusableInRow(index, false);
    return cell.isValid() ? cell : focusableInRow(index, true);
}

void TStatementEditor::moveTo(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const bool was = adjusting_;
    adjusting_ = true;
    // Selected as well: a view that takes the focus with nothing selected moves its cursor on by one.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
    adjusting_ = was;
    // A key move selects its own target after telling of the move; the cell the cursor ended on wins.
    QTimer::singleShot(0, this, [this] {
        if (view_->currentIndex().isValid())
            view_->selectionModel()->select(view_->currentIndex(), QItemSelectionModel::ClearAndSelect);
    });
}

void TStatementEditor::keepCursorOnFocusable(const QModelIndex& current, const QModelIndex& previous) {
    if (adjusting_ || !current.isValid())
        return;
    QModelIndex target = current;
    const int row = TableRow(target);
    if (row < 0 || !RowPresentation::canFocus(profile_.rows, query_.RowAt(row))) {
        const bool down =
            !previous.isValid() || view_->visualRect(current).y() >= view_->visualRect(previous).y();
        const std::string field = query_.FieldDefs()[static_cast<std::size_t>(current.column())].name;
        QModelIndex found = nextFocusableLine(current, down, field);
        if (!found.isValid())
            found = nextFocusableLine(current, !down, field);
        target = found.isValid() ? found : previous;
    }
    if (target.isValid() && !delegate_->CanEdit(target)) {
        const bool right = !previous.isValid() ||
                           header_->visualIndex(target.column()) >= header_->visualIndex(previous.column());
        QModelIndex cell = focusableInRow(target, right);
        if (!cell.isValid())
            cell = focusableInRow(target, !right);
        if (cell.isValid())
            target = cell;
    }
    if (target.isValid() && target != current)
        moveTo(target);
}

void TStatementEditor::commitOpenEditor() {
    for (QAbstractItemView* v : {view_, frozen_}) {
        if (!v)
            continue;
        // To the view that owns the editor only: the delegate's signal would reach the other view too.
        for (auto* edit : v->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, edit));
    }
}

// A pivot lands in its first band's first cell unless the profile names a column.
std::string TStatementEditor::landingColumn() const {
    if (!profile_.rows.landing.empty() || !pivot_ || pivot_->Bands().empty())
        return profile_.rows.landing;
    return pivot_->FieldName(pivot_->Bands().front(), 0);
}

std::string TStatementEditor::startColumn() const {
    if (!profile_.rows.startColumn.empty() || !pivot_)
        return profile_.rows.startColumn;
    return landingColumn();
}

std::string TStatementEditor::enterColumn() const {
    if (!profile_.rows.enterFromWhenLocked.empty() &&
        RowPresentation::columnLocked(profile_.rows, profile_.rows.enterFrom, pQui))
        return profile_.rows.enterFromWhenLocked;
    return profile_.rows.enterFrom;
}

bool TStatementEditor::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        btHuyBoClick();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool inGrid =
        focus && (view_->isAncestorOf(focus) || focus == view_ || (frozen_ && frozen_->isAncestorOf(focus)));
    if (inGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        commitOpenEditor();
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid())
            return true;
        if (sameFieldName(CurrentField().toStdString(), enterColumn())) {
            moveTo(landingCell(nextFocusableLine(current, true, landingColumn())));
            return true;
        }
        QModelIndex next = focusableInRow(current, true);
        moveTo(next.isValid() ? next : landingCell(nextFocusableLine(current, true, landingColumn())));
        return true;
    }
    // Tab and Shift+Tab go from cell to cell that takes the figures, line after line, in a tree as in a
    // table.
    if (inGrid && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        commitOpenEditor();
        const QModelIndex current = view_->currentIndex();
        if (current.isValid())
            moveTo(nextFocusableCell(current, event->key() == Qt::Key_Tab));
        return true;
    }
    return TBaseForm::FormKeyDown(event);
}

void TStatementEditor::onCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (programEdits_)
        return;
    if (!applyingRules_ && !profile_.cellRules.empty() &&
        (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert) &&
        query_.RecNo() - 1 == topLeft.row()) {
        applyingRules_ = true;
        try {
            for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
                CellRules::apply(query_, profile_.cellRules,
                                 query_.FieldDefs()[static_cast<std::size_t>(c)].name, pQui);
        } catch (const std::exception& e) {
            MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        }
        applyingRules_ = false;
    }
    if (profile_.formula.onEveryEdit && !applyingRules_) {
        applyingRules_ = true;
        TinhCongthuc(false);
        applyingRules_ = false;
    }
    updateFooter();
}

void TStatementEditor::updateFooter() {
    if (!footer_ || !query_.Active())
        return;
    const int code = query_.FindField(profile_.shape.footerCodeField);
    for (const auto& field : profile_.shape.sumColumns) {
        const int column = query_.FindField(field);
        if (column < 0)
            continue;
        Decimal sum;
        for (int r = 0; r < query_.RecordCount(); ++r) {
            auto row = query_.RowAt(r);
            const Value& v = row[column];
            if (v.isNull())
                continue;
            if (code >= 0 && !row[code].isNull()) {
                const std::string tk = row[code].toText();
                bool excluded = false;
                for (const auto& prefix : profile_.shape.footerExcludePrefixes)
                    excluded = excluded || tk.rfind(prefix, 0) == 0;
                if (excluded)
                    continue;
            }
            sum += LineAmount(v);
        }
        footer_->SetText(column, QString::fromStdString(sum.toDisplay({0, true, false})));
    }
}

void TStatementEditor::updateEmptyNote() {
    emptyNote_->setVisible(!query_.Active() || query_.IsEmpty());
}

bool TStatementEditor::TinhCongthuc(bool showNotices) {
    if (!profile_.formula.enabled)
        return true;
    commitOpenEditor();
    LinePass::Result result;
    try {
        RunQuietly([&] {
            if (!pivot_ || !profile_.formula.everyPivotColumn) {
                result = LinePass::run(query_, profile_.formula);
            } else {
                FormulaSpec spec = profile_.formula;
                spec.columns = pivot_->MeasureFields();
                result = LinePass::run(query_, spec);
            }
            if (!result.ok())
                return;
            if (pivot_)
                pivot_->WriteTotals(query_);
            if (profile_.cellRulesOnEveryLine)
                CellRules::applyEveryLine(query_, profile_.cellRules, pQui);
        });
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    if (!result.ok()) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(result.error), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (showNotices && !result.notices.empty()) {
        // Told without stopping the user: the totals are already computed.
        auto* note = new QMessageBox(QMessageBox::Information, kMsgCaption,
                                     QStringLiteral("Công thức của các dòng sau cần xem lại:\n") +
                                         QString::fromStdString(LinePass::noticeText(result.notices)),
                                     QMessageBox::Ok, this);
        note->setObjectName(QStringLiteral("FormulaNotices"));
        note->setModal(false);
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->show();
    }
    return true;
}

void TStatementEditor::Prepare(bool runPass) {
    for (const auto& [action, button] : buttons_) {
        const auto& codes = action->reportCodes;
        if (!codes.empty() && std::find(codes.begin(), codes.end(), pMA_BC.toStdString()) == codes.end())
            button->hide();
    }
    if (runPass && profile_.formula.enabled && profile_.formula.onOpen) {
        TinhCongthuc(false);
    } else if (profile_.cellRulesOnEveryLine) {
        try {
            RunQuietly([&] { CellRules::applyEveryLine(query_, profile_.cellRules, pQui); });
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    // What the opening computed only completes what was read: there is nothing to write yet.
    if ((pivot_ || profile_.cellRulesOnEveryLine) && query_.Active())
        query_.CommitUpdates();
}

bool TStatementEditor::savePivot() {
    const PivotSpec& spec = profile_.pivot;
    try {
        query_.CheckBrowseMode();
        // Matched against the rows as they are in the database now: another user's save may have added some.
        TWzClientQuery stored(&THDMDF().CnnPool);
        stored.SetStatement(spec.storedStmt);
        BindStatementParams(stored, Choice());
        stored.SetTableName(spec.storedTable);
        stored.SetKeyFields("ma_dv2;nam;id");
        stored.Fetch();
        THDMDF().SetFldFlag(stored);
        const PivotSavePlan plan = PivotSavePlan::Make(*pivot_, query_, stored);
        std::vector<std::int64_t> ids;
        if (!plan.Inserts().empty()) {
            TWzClientQuery newIds(&THDMDF().CnnPool);
            newIds.SetStatement(spec.newIdsStmt);
            newIds.ParamByName("pn").setValue(static_cast<std::int64_t>(plan.Inserts().size()));
            newIds.Fetch();
            for (int r = 0; r < newIds.RecordCount(); ++r)
                ids.push_back(newIds.RowAt(r)[0].asInt());
        }
        TTHDMDF& dm = THDMDF();
        plan.ApplyTo(stored, *pivot_, query_, ids,
                     {dm.M_MA_DV2.toStdString(), dm.M_Nam, pQui, pMA_DV.toStdString(), pMA_BC.toStdString(),
                      pMA_DT.toStdString()});
        // One resolve: the whole save is written, or nothing is.
        if (!plan.Empty())
            stored.ApplyUpdates();
        query_.CommitUpdates();
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Warning, MsgButtons::Ok);
    return true;
}

bool TStatementEditor::Save() {
    commitOpenEditor();
    if (pivot_)
        return savePivot();
    const int row = CurrentTableRow();
    const QString field = CurrentField();
    try {
        query_.CheckBrowseMode();
        if (query_.IsEmpty())
            return true;
        query_.ApplyUpdates();
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        MsgBox(MsgDefault::Ok,
               profile_.save.errorPrefix.empty() ? text
                                                 : QString::fromStdString(profile_.save.errorPrefix) + text,
               MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (row >= 0)
        moveTo(IndexOf(row, field.toStdString()));
    if (profile_.save.completion == SaveCompletion::WaitNote) {
        ShowWaitNote(QStringLiteral("Đã thực hiện xong"));
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        HideWaitNote();
    } else {
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Warning, MsgButtons::Ok);
    }
    return true;
}

void TStatementEditor::GoToRow(int tableRow) {
    positioned_ = true;
    moveTo(IndexOf(tableRow, startColumn()));
}

void TStatementEditor::btChapNhanClick() {
    Save();
}

void TStatementEditor::btHuyBoClick() {
    reject();
}

bool TStatementEditor::confirmClose() {
    commitOpenEditor();
    if (!query_.Active() || !query_.UpdatesPending())
        return true;
    const int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                              MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
    if (answer == MsgResult::Yes)
        return Save();
    if (answer == MsgResult::No) {
        if (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert)
            query_.Cancel();
        query_.CancelUpdates();
        return true;
    }
    return false;
}

void TStatementEditor::reject() {
    if (closing_)
        return;
    closing_ = true;
    const bool leave = confirmClose();
    closing_ = false;
    if (leave)
        TBaseForm::reject();
}

void TStatementEditor::FormShow() {
    TBaseForm::FormShow();
    // Laid out now: an editor opened on a line the tree has not placed yet would be hidden at once.
    for (QAbstractItemView* v : {view_, frozen_})
        if (auto* t = qobject_cast<QTreeView*>(v)) {
            t->expandAll();
            t->doItemsLayout();
        }
    if (!profile_.shape.collapsedGroups.empty())
        CollapseGroups();
    view_->setFocus();
    if (positioned_ && view_->currentIndex().isValid()) {
        moveTo(view_->currentIndex());
        return;
    }
    startOnFirstFocusableLine();
}

void TStatementEditor::startOnFirstFocusableLine() {
    if (tree_) {
        // The first line shown: groups may be collapsed.
        const QModelIndex top = groups_->index(0, 0);
        if (top.isValid())
            moveTo(landingCell(nextFocusableLine(top, true, startColumn())));
        return;
    }
    for (int r = 0; r < query_.RecordCount(); ++r)
        if (RowPresentation::canFocus(profile_.rows, query_.RowAt(r))) {
            moveTo(landingCell(IndexOf(r, startColumn())));
            break;
        }
}
