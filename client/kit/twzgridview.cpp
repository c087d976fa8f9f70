/*
 * Shows rows with columns laid out from the field definitions of a data source, which may differ
 * from the view's own model. SetFieldSource connects the source's change signals to
 * ApplyFieldColumns, so widths and hidden columns follow the fields. Editing depends on two flags,
 * read-only and always-show-editor, that are combined into one set of edit triggers. Columns are
 * matched to fields by number, so a proxy in between must keep the source's column order.
 */
#include "twzgridview.h"

#include "twzmemtablemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

namespace {

const QColor kSkyBlue(135, 206, 235);

} // namespace

TWzGridView::TWzGridView(QWidget* parent)
    : QTableView(parent), emptyText_(QStringLiteral("<Không có dữ liệu>")) {
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    QFont headerFont = horizontalHeader()->font();
    headerFont.setBold(true);
    horizontalHeader()->setFont(headerFont);
    // TextWordWrap is a text flag, not an alignment flag, so the combination needs the cast.
    horizontalHeader()->setDefaultAlignment(static_cast<Qt::Alignment>(Qt::AlignCenter | Qt::TextWordWrap));
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(18);

    QPalette palette = this->palette();
    // Only the inactive colour group changes; the selection keeps the style's colours while the
    // group is active.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kSkyBlue);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(palette);
}

void TWzGridView::SetFieldSource(TWzMemTableModel* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &TWzMemTableModel::fieldsChanged, this, &TWzGridView::ApplyFieldColumns);
        connect(source_, &TWzMemTableModel::dataSetChanged, this, &TWzGridView::ApplyFieldColumns);
    }
    ApplyFieldColumns();
}

void TWzGridView::ApplyFieldColumns() {
    if (!source_ || !model())
        return;
    const int averageChar = fontMetrics().averageCharWidth();
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (column >= source_->columnCount())
            break;
        const FieldDef& field = source_->Field(column);
        setColumnHidden(column, !field.visible);
        // Widths are given in characters: 10 at an average of 6 pixels makes 72 with the margin. A
        // field without a width leaves the column as wide as it is.
        if (field.displayWidth > 0)
            setColumnWidth(column, field.displayWidth * averageChar + 12);
    }
}

std::vector<int> TWzGridView::VisibleColumns() const {
    std::vector<int> columns;
    if (!model())
        return columns;
    for (int logical = 0; logical < model()->columnCount(); ++logical) {
        // The loop counts visual positions and logicalIndex turns each into a model column, so the
        // result holds model columns in the order they are seen.
        const int column = horizontalHeader()->logicalIndex(logical);
        if (!isColumnHidden(column))
            columns.push_back(column);
    }
    return columns;
}

void TWzGridView::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Triggers are computed in one place from both flags, so the always-show choice survives a
    // spell of read-only.
    SetAlwaysShowEditor(alwaysShowEditor_);
}

void TWzGridView::SetAlwaysShowEditor(bool on) {
    alwaysShowEditor_ = on;
    if (readOnly_) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed;
    // CurrentChanged opens the editor when the current cell moves, SelectedClicked on a click in a
    // cell already selected.
    if (on)
        triggers |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
    setEditTriggers(triggers);
}

void TWzGridView::CommitEditor() {
    QWidget* editor = QApplication::focusWidget();
    // The focus may be in a part of the editor, so climb to the widget directly under the
    // viewport. If the focus is elsewhere this ends at null and nothing is written.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (editor && state() == QAbstractItemView::EditingState)
        commitData(editor);
}

void TWzGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Qt's standard delegates send this hint for Enter, while Tab already asks for the next item.
    // Other hints, such as the one for Esc, pass unchanged.
    if (enterMovesNext_ && hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::EditNextItem;
    QTableView::closeEditor(editor, hint);
}

void TWzGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The count is the model's, so behind a proxy the text also appears when a filter hides every
    // row.
    if (!model() || model()->rowCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
}

TWzMemTableModel* TWzGridView::FieldSource() const {
    return source_;
}
