#pragma once
#include "twzdatasetref.h"

#include <QObject>
#include <QString>

// Lets the user look through any data set in a modal grid (TDbBrowserForm): all its columns, a filter row,
// cells editable in place (the viewer sends nothing to the server), no rows added or removed. The data
// set is not owned; it is opened when closed and stays open.
class TDbBrowser : public QObject {
    Q_OBJECT
public:
    explicit TDbBrowser(QObject* owner = nullptr);

    TWzDataSetRef DataSet;
    QString FormCapTion;
    bool FormMax = false;

    // Shows the data set; true when the user left with "&Quay ra", false with the window's close box.
    // Raises EInvalidDataset without a data set.
    bool Execute();
};
