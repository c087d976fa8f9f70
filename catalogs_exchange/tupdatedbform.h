#pragma once
#include "structureupdatesteps.h"
#include "tbaseform.h"

#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;

// "Cập nhật cấu trúc dữ liệu": brings the single-machine database's structure and functions up to the
// standard (StructureUpdate), logging each step in mLog. With Checknew set (the menu's way) it runs as soon
// as it shows, with its buttons disabled, and closes itself without a completion message.
class TUpdateDbForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TUpdateDbForm(QWidget* parent = nullptr);

    bool Checknew = false;
    QPlainTextEdit* mLog;
    // The update's steps, logging to `log`; on the program's own cluster and database unless a caller
    // gives another.
    std::function<std::unique_ptr<StructureUpdateSteps>(std::function<void(const std::string&)> log)> Steps;

    // The update; true when every step ran.
    bool DoCheck();

protected:
    void btChapNhanClick() override;
    void FormShow() override;

private:
    void AddLog(const QString& line);
    bool shownOnce_ = false;
};
