/*
 * Turns the model into a one-sheet workbook in a single pass: it picks the columns, writes the
 * caption row, then writes the data rows top to bottom while collecting a width for each column. A
 * memory-table model is read through its data set, so that numbers keep their stored type; other
 * models are read through their edit role. Everything goes to a temporary file, which takes the
 * requested name only after the workbook has closed without error.
 */
#include "gridworkbookexport.h"

#include "twzmemtablemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Closes the workbook when an exception leaves Export early. The normal path releases the pointer
// first, because workbook_close also frees the workbook and its result is needed there.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

[[noreturn]] void fail(const QString& fileName, const QString& why) {
    throw WorkbookWriteError(
        QStringLiteral("Không ghi được file %1: %2").arg(QDir::toNativeSeparators(fileName), why).toStdString());
}

// Returns model column numbers in the order they are to be written. With a header, i is a visual
// position: if column 2 was dragged to the front, the result starts with 2.
std::vector<int> exportedColumns(const QAbstractItemModel& model, const QHeaderView* header) {
    std::vector<int> columns;
    const auto* memModel = qobject_cast<const TWzMemTableModel*>(&model);
    const int count = model.columnCount();
    for (int i = 0; i < count; ++i) {
        const int column = header ? header->logicalIndex(i) : i;
        // logicalIndex gives -1 for a position the header does not have, and a header may also
        // count more sections than the model.
        if (column < 0 || column >= count)
            continue;
        if (header && header->isSectionHidden(column))
            continue;
        // Checked even when a header is given, so a field marked invisible stays out although its
        // section is shown.
        if (memModel && !memModel->Field(column).visible)
            continue;
        columns.push_back(column);
    }
    return columns;
}

} // namespace

void GridWorkbookExport::Export(const QAbstractItemModel& model, const QString& fileName,
                                const QHeaderView* header, const QString& sheetName) {
    const QFileInfo target(fileName);
    // For report.xlsx this gives .~report.xlsx.part in the same directory, which keeps the final
    // rename within one file system.
    const QString temporary = target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QStringLiteral(".part");
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    std::error_code ignored;
    // Clears what an interrupted export may have left; the error is ignored because the file is
    // normally absent.
    std::filesystem::remove(temporaryPath.constData(), ignored);

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out in order; keeps large grids out of memory
    std::unique_ptr<lxw_workbook, WorkbookCloser> owner(workbook_new_opt(temporaryPath.constData(), &options));
    if (!owner)
        fail(fileName, QStringLiteral("không tạo được bảng tính"));
    lxw_workbook* workbook = owner.get();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    format_set_text_wrap(bold);
    format_set_align(bold, LXW_ALIGN_CENTER);
    lxw_format* amount = workbook_add_format(workbook);
    format_set_num_format(amount, kAmountFormat);

    const auto* memModel = qobject_cast<const TWzMemTableModel*>(&model);
    const TWzKbmMemTable* table = memModel ? memModel->DataSet() : nullptr;
    const std::vector<int> columns = exportedColumns(model, header);
    // Widths are in characters, start at 8 and only grow.
    std::vector<double> widths(columns.size(), 8);

    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QString caption = model.headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString();
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), caption.toUtf8().constData(), bold);
        widths[c] = std::max(widths[c], static_cast<double>(caption.size()) + 2);
    }
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Sheet row 0 holds the captions, so model row 0 goes to sheet row 1.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            if (table) {
                const Value& value = table->RowAt(r)[columns[c]];
                switch (value.type()) {
                case ValueType::Null:
                    // This continue belongs to the column loop: the cell stays empty and the
                    // QVariant path below is skipped.
                    continue;
                case ValueType::Decimal:
                    worksheet_write_number(sheet, row, col, value.asDecimal().toDouble(), amount);
                    // Leaves room for a grouped amount; the formatted length is not measured.
                    widths[c] = std::max(widths[c], 16.0);
                    continue;
                case ValueType::Int:
                    worksheet_write_number(sheet, row, col, static_cast<double>(value.asInt()), nullptr);
                    continue;
                case ValueType::Double:
                    worksheet_write_number(sheet, row, col, value.asDouble(), amount);
                    continue;
                default:
                    break;
                }
            }
            // Table values that are neither null nor numeric arrive here and are written as the
            // grid displays them. Other models give their edit value, so that a number is not
            // turned into formatted text.
            const QVariant data = model.data(model.index(r, columns[c]), table ? Qt::DisplayRole : Qt::EditRole);
            switch (data.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                worksheet_write_number(sheet, row, col, data.toDouble(), nullptr);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                worksheet_write_number(sheet, row, col, data.toDouble(), amount);
                break;
            default: {
                const QString text = data.toString();
                if (!text.isEmpty()) {
                    worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
                    // Long text stops widening the column at 60: 10 characters ask for 11, 200
                    // characters for 60.
                    widths[c] = std::max(widths[c], std::min(60.0, static_cast<double>(text.size()) + 1));
                }
            }
            }
        }
    }
    // Widths are set on a constant-memory sheet as well: libxlsxwriter keeps column settings apart.
    for (std::size_t c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);

    // Ownership is given up before closing, otherwise the deleter would close the freed workbook
    // again. The file is completed here, so write errors such as a full disk may show only in this
    // result.
    const lxw_error closed = workbook_close(owner.release());
    if (closed != LXW_NO_ERROR) {
        std::filesystem::remove(temporaryPath.constData(), ignored);
        fail(fileName, QString::fromUtf8(lxw_strerror(closed)));
    }
    std::error_code renamed;
    // On POSIX systems the rename replaces an existing file in one step, so the old workbook stays
    // intact until the new one is ready.
    std::filesystem::rename(temporaryPath.constData(), QFile::encodeName(fileName).constData(), renamed);
    if (renamed) {
        std::filesystem::remove(temporaryPath.constData(), ignored);
        fail(fileName, QString::fromStdString(renamed.message()));
    }
}
