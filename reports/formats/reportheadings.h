#pragma once
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class ReportLayout;

// The heading and signature texts of report layouts, composed from the form's boxes and the session.
// Plain functions, so that the rules are tested without a window.
namespace ReportHeadings {

// Title memo: the first line in upper case, a second non-blank line appended after CR (or alone).
QString Title(const QString& title1, const QString& title2);
// Period memo: "Quí 2 năm 2025", or "Năm: 2025" for the whole year (quarter 0).
QString Period(int quarter, int year);
// The date a statement of position is drawn up at: "Tại ngày 31 tháng 12 năm 2025" for the whole year, the
// quarter's last day for a quarter.
QString PositionDate(int quarter, int year);
// The closing-balance column headings of a trial balance: "Số dư cuối năm" for the whole year or the fourth
// quarter, empty (the layout keeps its own) for the others.
QString ClosingHeading(int quarter);

// One line of the object memo: label + name ("Khối: "), or label + code + " - " + name ("Đơn vị: ").
struct ObjectLine {
    QString label;
    QString code;
    QString name;
    bool withCode = true;
};
// The object memo: the lines whose code is not blank, joined by CR.
QString Object(const std::vector<ObjectLine>& lines);

// Memo name and text of the level lines for the unit's level (system variable LOAIDVX); empty for another
// level.
std::vector<std::pair<QString, QString>> LevelLines(int level, const QString& ten1, const QString& ten2,
                                                    const QString& tenCap1);

// Memo name and text of the unit names and the signature block, in the order they are filled. `sysvar`
// gives a system variable of the working unit and year ("" when absent); the preparer's name is the user's.
// A title whose variable is blank is left out, so that the layout's own title stays.
std::vector<std::pair<QString, QString>> Signatures(const QString& ten1, const QString& ten2,
                                                    const QString& userFullName,
                                                    const std::function<QString(const QString&)>& sysvar);

// The named styles a layout may define get the report font, the unit names their sizes, detail lines a
// dotted bottom rule. Styles the layout lacks are skipped.
void ChangeStyles(ReportLayout& layout);
// The two unit-name memos take the width of the wider text and are centred on it.
void EqualizeUnitNames(ReportLayout& layout);

} // namespace ReportHeadings
