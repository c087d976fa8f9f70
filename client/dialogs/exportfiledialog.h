#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The save dialog of the program's exports. Every time it offers a name: the document's title made fit for a
// file name, with `suffix` (".pdf"), in the folder the user last saved an export to in this run (at first his
// documents folder). Returns the chosen path, empty when the user cancels; `chosenFilter` receives the name
// filter he left selected. User-interface thread.
QString AskExportFile(QWidget* parent, const QString& caption, const QString& title, const QString& suffix,
                      const QStringList& filters, QString* chosenFilter = nullptr);

// A title as a file name: the characters a file name may not hold become "-", blanks at either end go; an
// empty title gives "Báo cáo".
QString FileNameFromTitle(const QString& title);
