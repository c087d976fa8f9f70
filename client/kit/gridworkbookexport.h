#pragma once
#include <QString>

#include <stdexcept>

class QAbstractItemModel;
class QHeaderView;

// Raised when a workbook cannot be written; the text is Vietnamese and names the file.
class WorkbookWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes what a grid shows to an XLSX workbook: one sheet, the column captions in bold on the first row, then
// one row per model row. Amounts (Decimal fields of a memory-table model, numbers of any other model) go in
// as numbers formatted "#,##0;(#,##0)", everything else as text. The file appears only once it is complete:
// the workbook is written under a temporary name beside it and renamed; on failure nothing is left and
// WorkbookWriteError is raised. User-interface thread (it reads the model).
class GridWorkbookExport {
public:
    // Columns hidden in `header` (or, for a memory-table model, fields marked invisible) are left out; with a
    // header the columns follow its visual order.
    static void Export(const QAbstractItemModel& model, const QString& fileName,
                       const QHeaderView* header = nullptr, const QString& sheetName = QStringLiteral("Sheet1"));

    static constexpr const char* kAmountFormat = "#,##0;(#,##0)";
};
