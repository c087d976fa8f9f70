#pragma once
#include "tbaseform.h"

class QTreeView;
class RightsTreeModel;
class TWzMemTableModel;

// The rights tree: the caller points DataSource1 at a working set (ID, PID, CAPTION, ENABLED), sets the
// caption and shows the form modally. A tick changes ENABLED of that node only. "&Chấp nhận" ends the form
// accepted with the working set posted; "&Quay ra" and Esc end it rejected, with the tick being edited
// dropped. Enter and Tab move to the next node's tick.
class TQuyenForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TQuyenForm(QWidget* parent = nullptr);

    TWzMemTableModel* DataSource1;
    QTreeView* cxDBTreeList1;

protected:
    void btChapNhanClick() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void moveToNextTick();
    void keepOnTickColumn(const QModelIndex& current);
    void sourceChanged();

    RightsTreeModel* tree_;
};
