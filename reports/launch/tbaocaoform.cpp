/*
 * Lists reports in a tree where rows whose name starts with "-" are drawn as lines and passed over
 * by the focus. ShowRows puts qdBAOCAO behind the model and focuses row 0; a change of current row
 * then runs focusedRowChanged, which asks resolveFocus for the landing row and moves the record of
 * qdBAOCAO there. previous_ keeps the last landing row to tell the direction of travel, and
 * moving_ mutes the handler during its own correction. The accept button and a double click both
 * hand the focused row to OpenReport.
 */
#include "tbaocaoform.h"

#include "reportlauncher.h"
#include "twzmemtablemodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

bool isSeparator(const QString& name) {
    return name.startsWith(QLatin1Char('-'));
}

} // namespace

// With separators at rows 0 and 3 of five, going from 2 to 3 lands on 4, from 4 to 3 lands on 2,
// and a first focus on 0 lands on 1. A row out of range, such as -1 for no row, comes back
// unchanged.
int resolveFocus(const std::vector<bool>& separators, int previous, int current) {
    const int count = static_cast<int>(separators.size());
    if (current < 0 || current >= count || !separators[static_cast<std::size_t>(current)])
        return current;
    const int step = previous < 0 || previous < current ? 1 : -1;
    int row = current;
    // The range test comes before the lookup, so a run of separators reaching the end stops on its
    // last row: going up from 1 to a separator at 0 stays on 0.
    while (row + step >= 0 && row + step < count && separators[static_cast<std::size_t>(row)])
        row += step;
    return row;
}

void SeparatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!isSeparator(index.data().toString())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int middle = (option.rect.top() + option.rect.bottom()) / 2;
    // The painter is shared with the other cells, so the black pen is undone by the restore.
    painter->save();
    painter->setPen(Qt::black);
    painter->drawLine(option.rect.left(), middle, option.rect.right(), middle);
    painter->restore();
}

TBAOCAOFORM::TBAOCAOFORM(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("TBAOCAOFORM"));
    setWindowTitle(QStringLiteral("Báo cáo"));
    Panel1->hide();
    resize(640, 620);

    pnlCapTion = new QLabel(ClientArea());
    pnlCapTion->setObjectName(QStringLiteral("pnlCapTion"));
    pnlCapTion->setAlignment(Qt::AlignCenter);
    QFont heading = pnlCapTion->font();
    heading.setBold(true);
    // The style may size the font in pixels, when its point size reads -1.
    if (heading.pointSizeF() > 0)
        heading.setPointSizeF(heading.pointSizeF() * 1.3);
    else
        heading.setPixelSize(qRound(heading.pixelSize() * 1.3));
    pnlCapTion->setFont(heading);
    pnlCapTion->setMinimumHeight(40);
    pnlCapTion->setFrameShape(QFrame::StyledPanel);

    model_ = new TWzMemTableModel(this);
    model_->SetReadOnly(true);
    TreeBaocao = new QTreeView(ClientArea());
    TreeBaocao->setObjectName(QStringLiteral("TreeBaocao"));
    TreeBaocao->setModel(model_);
    TreeBaocao->setHeaderHidden(true);
    TreeBaocao->setRootIsDecorated(false);
    TreeBaocao->setAlternatingRowColors(true);
    TreeBaocao->setUniformRowHeights(false);
    TreeBaocao->setWordWrap(true);
    TreeBaocao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeBaocao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate; the parent given here frees it.
    TreeBaocao->setItemDelegate(new SeparatorDelegate(TreeBaocao));
    TreeBaocao->header()->setStretchLastSection(true);

    cxButton1 = new QPushButton(QStringLiteral("&Chấp nhận"), ClientArea());
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("&Quay ra"), ClientArea());
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(pnlCapTion);
    layout->addWidget(TreeBaocao, 1);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeBaocao, &QTreeView::doubleClicked, this, [this] { cxButton1Click(); });
    // The view gets a new selection model with each setModel, so this connection has to follow the
    // call above.
    connect(TreeBaocao->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { focusedRowChanged(current.row()); });
    OpenReport = [this](int row) { LaunchReport(CatalogueRow::FromTable(qdBAOCAO, row), this); };
}

TBAOCAOFORM::~TBAOCAOFORM() {
    // The model is a child freed by the base class, after the member qdBAOCAO is already gone.
    // Detaching it here keeps it from holding a destroyed table.
    model_->SetDataSet(nullptr);
}

void TBAOCAOFORM::ShowRows() {
    model_->SetDataSet(&qdBAOCAO);
    const int name = qdBAOCAO.FindField("RNAME");
    for (int c = 0; c < model_->columnCount(); ++c)
        TreeBaocao->setColumnHidden(c, c != name);
    // Forgetting the old position makes a separator at row 0 pass the focus down, whatever was
    // focused in an earlier list.
    previous_ = -1;
    if (model_->rowCount() > 0)
        SetFocusedRow(0);
}

int TBAOCAOFORM::FocusedRow() const {
    const QModelIndex current = TreeBaocao->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TBAOCAOFORM::SetFocusedRow(int row) {
    // The current index goes to the RNAME column, the one ShowRows leaves visible; column 0 stands
    // in when the field is not found.
    const int name = std::max(0, qdBAOCAO.FindField("RNAME"));
    TreeBaocao->setCurrentIndex(model_->index(row, name));
}

void TBAOCAOFORM::FormShow() {
    TBaseForm::FormShow();
    TreeBaocao->setFocus();
}

void TBAOCAOFORM::focusedRowChanged(int current) {
    if (moving_)
        return;
    std::vector<bool> separators;
    const int name = qdBAOCAO.FindField("RNAME");
    for (int r = 0; r < model_->rowCount(); ++r)
        separators.push_back(name >= 0 &&
                             isSeparator(QString::fromStdString(qdBAOCAO.RowAt(r)[name].toText())));
    const int target = resolveFocus(separators, previous_, current);
    // The landing row is kept, not the separator, so that the next key press is measured from
    // where the focus ends up.
    previous_ = target;
    if (target != current) {
        // After the view has finished its own move, as the key press the focus would follow.
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // Setting the focus raises currentRowChanged again; without the flag the handler
                // would run a second time for a move it has already recorded.
                moving_ = true;
                SetFocusedRow(target);
                moving_ = false;
            },
            Qt::QueuedConnection);
    }
    // Record numbers start at 1 and rows at 0, so row 4 is record 5. The record moves at once,
    // even when the visible focus follows later from the queue.
    if (target >= 0)
        qdBAOCAO.SetRecNo(target + 1);
}

void TBAOCAOFORM::cxButton1Click() {
    // The row is read before the report runs and focused again afterwards, so the user returns to
    // the same place in the list.
    const int row = FocusedRow();
    if (row < 0 || !OpenReport)
        return;
    OpenReport(row);
    SetFocusedRow(row);
}
