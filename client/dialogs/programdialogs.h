#pragma once
#include <QObject>
#include <QString>

class QApplication;
class QFileDialog;

// How the program's file dialogs behave wherever they are opened: Qt's own dialogs (never the desktop's),
// with Qt's texts in Vietnamese, opening in the data folder's out/ when the caller names no folder, and a
// save dialog without a name suggesting one made from its window's title and today's date.
//   InstallProgramDialogs(app); // once, before any window
void InstallProgramDialogs(QApplication& app);

// The file name a save dialog suggests for output of the window titled `title` on `date` ("yyyy_MM_dd"),
// with the extension of `nameFilter` ("PDF (*.pdf)"); characters a file name cannot hold become "-".
QString SuggestedFileName(const QString& title, const QString& date, const QString& nameFilter);

// Applies the rules above to one dialog about to be shown; called by the installed filter.
void PlaceFileDialog(QFileDialog& dialog);
