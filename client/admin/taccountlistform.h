#pragma once
#include "listcolumns.h"
#include "tbasedmform.h"

#include <functional>
#include <initializer_list>

class QMenuBar;
class QPushButton;
class TWzClientQuery;

// Common ground of the user and group managers: a read-only grid over one of the data module's queries,
// the navigator's First, Last, Insert, Edit, Delete and Close bound to the descendant's handlers, and the
// buttons "Phân quyền chức năng" and "Phân quyền báo cáo" left of the navigator. F3 edits, as the navigator's
// "Sửa (F3)" says, wherever the focus is in the form. Errors of a handler are shown with their text (the
// server's refusals among them).
class TAccountListForm : public TBaseDmForm {
    Q_OBJECT
public:
    explicit TAccountListForm(QWidget* parent = nullptr);

    QMenuBar* mainmn = nullptr; // the main menu as built for the user; set by the command
    QPushButton* bPhanQuyen;
    QPushButton* bPQBaoCao;

protected:
    virtual void DBWZNavigator1BtnInsert() = 0;
    virtual void DBWZNavigator1BtnEdit() = 0;
    virtual void DBWZNavigator1BtnDelete() = 0;
    virtual void bPhanQuyenClick() = 0;
    virtual void bPQBaoCaoClick() = 0;

    bool FormKeyDown(QKeyEvent* event) override;

    // Opens the list query for the working unit and shows it with these columns.
    void OpenList(TWzClientQuery& query, std::initializer_list<ListColumn> columns);
    // Another button left of the navigator; a null action leaves it without one.
    QPushButton* AddButton(const QString& name, const QString& caption, std::function<void()> action);

private:
    int buttons_ = 0;
};
