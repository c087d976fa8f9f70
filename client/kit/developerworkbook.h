#pragma once
#include <QString>

class TWzKbmMemTable;

// A developer's aid (developer session, marker file in the program folder): the rows a form fetched, written
// as a workbook `fileName` in the output folder of the data folder. Raises WorkbookWriteError when the folder
// or the file cannot be written; callers decide whether that stops their work. User-interface thread.
void WriteDeveloperWorkbook(TWzKbmMemTable& rows, const QString& fileName,
                            const QString& sheetName = QStringLiteral("Sheet1"));
