#pragma once
#include <QString>

#include <string>
#include <vector>

// Which catalogue columns a report form takes from the chooser's row.
namespace Copy {
inline constexpr unsigned Caption = 1u << 0;   // form caption <- RNAME
inline constexpr unsigned Title1 = 1u << 1;    // txtTitle1 <- RTITLE
inline constexpr unsigned Title2 = 1u << 2;    // txtTitle2 <- RTITLE2
inline constexpr unsigned Title = 1u << 3;     // the single title box txtTitle <- RTITLE
inline constexpr unsigned ReportTmp = 1u << 4; // <- REPORTTMP
inline constexpr unsigned ReportTmp2 = 1u << 5;
inline constexpr unsigned MaBc = 1u << 6;  // lMA_Bc <- MAU_BC
inline constexpr unsigned MauSo = 1u << 7; // lMau_So <- MAU_SO
inline constexpr unsigned Xls = 1u << 8;   // XlsFileTmp <- XLS
inline constexpr unsigned RId = 1u << 9;
inline constexpr unsigned S = Caption | Title1 | Title2 | ReportTmp | ReportTmp2 | MaBc | RId;
inline constexpr unsigned N = Caption | ReportTmp | ReportTmp2 | MaBc | Xls | RId;
} // namespace Copy

// The consolidated settings: C sets the quarter to 0 and disables it, disables the block and unit boxes
// and hides their names; C' does the same without touching the quarter.
enum class Consolidated { None, C, CPrime };

// A statement of the form replaced by the dispatch: the form's memory table and the statement it runs
// instead (its name in the statement catalogue).
struct StatementOverride {
    const char* table;
    const char* statement;
};

// A further field the dispatch sets: "lLoaiSl", "pMa_Bc", "lMA_ND", "lLoai" or "hide" (the names of the
// widgets hidden, separated by ",").
struct DispatchSetting {
    const char* name;
    const char* value;
};

// One row of the dispatch: the catalogue ids it serves, the form class it opens and how it sets it up.
struct DispatchRow {
    std::vector<int> ids;
    const char* formClass;
    unsigned copies;
    int loaiBc; // 0 when the row does not set it
    Consolidated consolidated;
    std::vector<StatementOverride> statements;
    std::vector<DispatchSetting> settings;

    const char* setting(const char* name) const;
};

// The whole mapping from catalogue ids to report forms; the only place where they meet.
const std::vector<DispatchRow>& ReportDispatchTable();
// The row serving `rid`; null for separators and ids no form serves.
const DispatchRow* FindDispatch(int rid);
