#pragma once
#include <QString>

// Opens a file the program produced (a workbook, a document) or ships (a user guide) with the program the
// desktop associates with its type, through xdg-open. When there is no xdg-open, or it ends in failure, a
// message names the file's full path, so that the user can still find the file; the file stays where it is.
// xdg-open answers later: that message may come after Open has returned. User-interface thread only.
namespace ProducedFileOpener {
void Open(const QString& file);
}
