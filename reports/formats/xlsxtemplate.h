#pragma once
#include "rdataset.h"

#include <QString>

#include <vector>

// Fills a spreadsheet template of the XLS folder (XLSX) with data sets. On the first sheet, a cell text
// "<#DS.FIELD>" takes the field of the data set's first row (the header table Dbf2 is read this way). A
// defined name "__DS__" marks rows repeated once per row of data set DS, their "<#DS.FIELD>" cells taking
// that row's values; the rows below move down with their merges, the formulas and the defined names
// (print area included), and sums over the band grow with it. A defined name "__DS_cols__" marks columns
// repeated once per row of the column list "col" (a cross-tab's columns), before the rows are: in them
// "<#col.FIELD>" takes the column's field, "<#DS.@col>" becomes the tag of the data-set field the column's
// FIELD names, and a "<#col.GROUP>" cell is merged across the column's GROUPSIZE columns (a group's first
// column carries its size, the others none); the columns to the right move with their widths, merges,
// formulas and defined names. A cell that is one field of a number holds the number, anything else text. The
// output appears complete or not at all. The band's rows are written once each, straight into the zipped
// sheet, so that memory does not grow with them. From row `fitFrom` (1-based, in the filled sheet; 0: none)
// down every row gets the height its texts need as Excel draws them: wrapped texts measured in their cell's
// font over the cell's width (the merged width for a merged cell).
namespace XlsxTemplate {
void Fill(const QString& templateFile, const QString& outFile, const std::vector<RDataset>& dataSets,
          int fitFrom = 0);
// Fills into a new workbook of the output folder and returns its name; a fill that fails leaves no file
// behind and raises.
QString FillNew(const QString& templateFile, const std::vector<RDataset>& dataSets, int fitFrom);
} // namespace XlsxTemplate
