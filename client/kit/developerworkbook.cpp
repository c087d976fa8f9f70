/*
 * Exports the caller's rows through a temporary grid model; folder and file name are joined
 * without a separator, so the folder must end with one.
 */
#include "developerworkbook.h"

#include "gridworkbookexport.h"
#include "programdatafolder.h"
#include "twzmemtablemodel.h"

void WriteDeveloperWorkbook(TWzKbmMemTable& rows, const QString& fileName, const QString& sheetName) {
    const QString folder = ProgramDataFolder::Folder(QString::fromLatin1(ProgramDataFolder::kOut));
    if (folder.isEmpty())
        throw WorkbookWriteError("Không tạo được thư mục out");
    TWzMemTableModel model;
    model.SetDataSet(&rows);
    GridWorkbookExport::Export(model, folder + fileName, nullptr, sheetName);
    model.SetDataSet(nullptr);
}
