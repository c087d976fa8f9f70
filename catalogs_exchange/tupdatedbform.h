#pragma once
#include "structureupdatesteps.h"
#include "tbaseform.h"

#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;

// "Cập nhật cấu trúc dữ liệu": brings the single-machine database's structure and functions up to the
// standard (StructureUpdate), logging each step in mLog, and ends with what it added (tables, columns,
// functions). With Checknew set (the menu's way) it asks first as soon as it shows, runs with its buttons
// disabled, and closes itself after the summary. The units of the published national unit list that the
// database lacks come in with the standard catalogues.
class TUpdateDbForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TUpdateDbForm(QWidget* parent = nullptr);

    bool Checknew = false;
    QPlainTextEdit* mLog;
    // The update's steps, logging to `log`; on the program's own cluster and database unless a caller
    // gives another.
    std::function<std::unique_ptr<StructureUpdateSteps>(std::function<void(const std::string&)> log)> Steps;

    // How many functions the application's schemas hold; through the application server by default.
    std::function<int()> FunctionCount;

    // What an update added, from its repairs and the functions counted before and after.
    struct Summary {
        int tables = 0;
        int columns = 0;
        int functions = 0;
        int units = 0; // added to the national unit list
    };
    static Summary Summarise(const SchemaDifference& difference, int functionsBefore, int functionsAfter);
    static QString SummaryText(const Summary& summary);

    // The update; true when every step ran.
    bool DoCheck();

protected:
    void btChapNhanClick() override;
    void FormShow() override;

private:
    void AddLog(const QString& line);
    bool shownOnce_ = false;
};
