/*
 * Opens the referenced data set, binds it to a viewer form that lives for this one call, and turns
 * the way the dialog ended into the result of Execute.
 */
#include "tdbbrowser.h"

#include "einvaliddataset.h"
#include "tdbbrowserform.h"
#include "twzmemtablemodel.h"

#include <QApplication>

TDbBrowser::TDbBrowser(QObject* owner) : QObject(owner) {}

bool TDbBrowser::Execute() {
    if (!DataSet)
        throw EInvalidDataset();
    OpenDataSet(DataSet);
    TDbBrowserForm form(QApplication::activeWindow());
    form.Src->SetDataSet(DataSet);
    form.setWindowTitle(FormCapTion);
    if (FormMax)
        form.setWindowState(Qt::WindowMaximized);
    return form.exec() == QDialog::Accepted;
}
