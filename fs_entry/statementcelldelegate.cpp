/*
 * Finds the table line and the column description behind a model index, then paints or edits the
 * cell by them. rowOf_ gives the line, and columnOf gives the description by matching field names.
 * An edit passes through CanEdit and createEditor, then setEditorData, which notes the text it put
 * in, and setModelData, which compares with that note before it writes. Rules, columns, table and
 * quarter are held by reference, so a change made by their owner counts at the next call.
 */
#include "statementcelldelegate.h"

#include "dataerror.h"
#include "groupedlinesmodel.h"
#include "msgbox.h"
#include "rowpresentation.h"

#include <QEvent>
#include <QLineEdit>

namespace {

// Marks the cell editors of amounts.
constexpr const char* kAmountEditor = "amountEditor";

} // namespace

// The table and the quarter are bound by reference as well, so they too must outlive the delegate;
// a literal passed as quarter would dangle once the constructor has returned.
StatementCellDelegate::StatementCellDelegate(const RowRules& rows, const std::vector<ColumnSpec>& columns,
                                             const TWzKbmMemTable& table,
                                             std::function<int(const QModelIndex&)> rowOf, const int& quarter,
                                             QObject* parent)
    : QStyledItemDelegate(parent), rows_(rows), columns_(columns), table_(table), rowOf_(std::move(rowOf)),
      quarter_(quarter) {}

// Matches by name, not by position, so columns_ may be ordered differently from the table's fields
// or describe only some of them. Null means a column past the last field or one without a
// description.
const ColumnSpec* StatementCellDelegate::columnOf(const QModelIndex& index) const {
    if (index.column() >= table_.FieldCount())
        return nullptr;
    const std::string& name = table_.FieldDefs()[static_cast<std::size_t>(index.column())].name;
    for (const auto& c : columns_)
        if (sameFieldName(c.field, name))
            return &c;
    return nullptr;
}

bool StatementCellDelegate::CanEdit(const QModelIndex& index) const {
    const int row = rowOf_(index);
    const ColumnSpec* column = columnOf(index);
    if (row < 0 || !column || !column->visible || !column->editable || !column->focusable)
        return false;
    // The quarter is read at each call, so a column can lock or unlock without a new delegate.
    if (RowPresentation::columnLocked(rows_, column->field, quarter_))
        return false;
    // Tested before RowAt, which must only be asked for a line the table holds.
    if (row >= table_.RecordCount())
        return false;
    const auto line = table_.RowAt(row);
    return RowPresentation::canFocus(rows_, line) && RowPresentation::canFocusCell(*column, line);
}

void StatementCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A group's footer: its sums in bold, on the grid's own background.
    if (const auto* groups = qobject_cast<const GroupedLinesModel*>(index.model());
        groups && groups->IsFooter(index)) {
        // Leaving here keeps a footer from the Heading default below, which would give it the
        // heading's fill and white text.
        option->font.setBold(true);
        return;
    }
    const int row = rowOf_(index);
    // An index without a table line, such as a group row, keeps this default and so is painted as
    // a heading.
    RowStyle style = RowStyle::Heading;
    if (row >= 0 && row < table_.RecordCount()) {
        auto line = table_.RowAt(row);
        style = RowPresentation::style(rows_, line);
        const ColumnSpec* column = columnOf(index);
        if (column && sameFieldName(column->field, rows_.captionField))
            option->displayAlignment =
                (RowPresentation::captionAlign(rows_, line) == Align::Centre ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft) |
                Qt::AlignVCenter;
        // The model shows every zero amount empty; a column may want it written.
        if (column && column->amount && !column->zeroAsEmpty && option->text.isEmpty() &&
            !line[index.column()].isNull())
            option->text = QStringLiteral("0");
    }
    if (style == RowStyle::Normal)
        return;
    option->font.setBold(true);
    option->backgroundBrush = style == RowStyle::Heading ? HeadingFill() : ShadedFill();
    const QColor text = style == RowStyle::Heading ? QColor(Qt::white) : QColor(Qt::black);
    option->palette.setColor(QPalette::Text, text);
    // Set beside the normal text colour so that a selected line keeps the colour chosen for its
    // style.
    option->palette.setColor(QPalette::HighlightedText, text);
}

QWidget* StatementCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    if (!CanEdit(index))
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Not tested for null: CanEdit has just accepted this index, which it does only when a
    // description was found.
    const ColumnSpec* column = columnOf(index);
    if (column->amount) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // eventFilter looks for this mark; an editor without it keeps the usual word selection on
        // a double click.
        edit->setProperty(kAmountEditor, true);
    }
    return edit;
}

// The view installs its delegate as event filter on the editors it opens. Returning true keeps the
// double click from the line edit, which would otherwise replace the full selection by one word.
bool StatementCellDelegate::eventFilter(QObject* object, QEvent* event) {
    // A word of "1.234.567" is a group of digits: typing over it would give an amount that is no number.
    if (event->type() == QEvent::MouseButtonDblClick && object->property(kAmountEditor).toBool()) {
        if (auto* edit = qobject_cast<QLineEdit*>(object)) {
            edit->selectAll();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void StatementCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const ColumnSpec* column = columnOf(index);
    // An amount is edited as it is displayed, with its digit groups; other cells start from the
    // edit value.
    QString text = column && column->amount ? index.data(Qt::DisplayRole).toString()
                                            : index.data(Qt::EditRole).toString();
    edit->setText(text);
    // The note stays on the editor itself, so each editor carries its own starting text to
    // setModelData.
    edit->setProperty("shownText", text);
    edit->selectAll();
}

void StatementCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                         const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QString text = edit->text();
    if (text == edit->property("shownText").toString())
        return;
    const ColumnSpec* column = columnOf(index);
    // An emptied amount skips the number check and goes to the model as empty text.
    if (column && column->amount && !text.trimmed().isEmpty()) {
        try {
            // Called only for the exception it raises on a bad number; the result is dropped and
            // the model receives the text.
            Decimal::parseDisplay(text.trimmed().toStdString());
        } catch (const DataError&) {
            MsgBox(MsgDefault::Ok, QStringLiteral("Số tiền không hợp lệ: «%1»").arg(text.trimmed()),
                   MsgType::Error, MsgButtons::Ok);
            // With the starting text back in place, a further commit of this editor finds no
            // change and writes nothing.
            edit->setText(edit->property("shownText").toString());
            return;
        }
    }
    model->setData(index, text, Qt::EditRole);
}

QSize StatementCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 25));
    return size;
}
