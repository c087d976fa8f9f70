#pragma once
#include <QString>

// Gives every row of the active sheet of an XLSX workbook, from firstRow (1-based) down, the height its
// texts need: wrapped texts are measured in their cell's font over the cell's width (the merged width for
// a merged cell). Rows above firstRow and other sheets keep their heights; the workbook is rewritten in
// place even when no row changes. Raises std::runtime_error when the file cannot be read or written.
void AutoFitXlsRows(const QString& fileName, int firstRow);
