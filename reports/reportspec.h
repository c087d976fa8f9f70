#pragma once
#include <QString>

#include <vector>

class ReportForm;

// A report form as data: the statements it fetches in one request (the report function's table first,
// then the selects of the temporary tables it fills), its boxes, its unit check and its output. The
// dispatch may replace a statement's text by table name.
struct ReportStatement {
    const char* table;
    const char* statement; // name in the statement catalogue
    // The layout's data set it fills ("P1", "P2"); when no statement names one, the second is "P1".
    const char* dataSet = nullptr;
};

struct ReportBindInputs;

enum class ReportOutput {
    Preview,  // the layout filled from "P1" (the second statement)
    CrossTab, // the settlement cross-tab of the lines (4th), amounts (2nd) and columns (3rd), paged in blocks
};

struct ReportSpec {
    const char* formClass;
    std::vector<ReportStatement> statements;
    ReportOutput output = ReportOutput::Preview;
    bool quarterEnabled = false;
    bool unitRequired = true;      // a user who is neither administrator nor developer must name a unit
    bool unitNamesUpper = false;   // txtTEN_CQ1 and txtTEN_C2 in upper case (financial statements)
    bool setsTenCq1Variable = false;
    bool setsFormNumber = false;   // VMAU_SO from the catalogue's form number
    bool columnListViewer = false; // developers see the column list before the cross-tab
    int crossFirst = 4;
    int crossFurther = 4;
    // Runs after the layout is loaded and headed, before the statements are bound: parameters of the form's
    // own and changes to the loaded layout.
    void (*beforeBind)(ReportForm&, ReportBindInputs&) = nullptr;
    // A developer (marker file main.pas in the program folder) also gets the result rows as this workbook in
    // the output folder.
    const char* developerXlsx = nullptr;
    // Forms with an accept of their own (documents filled from Word templates): run once the form is built,
    // and in place of the standard accept.
    void (*setup)(ReportForm&) = nullptr;
    void (*accept)(ReportForm&) = nullptr;
    void (*headings)(ReportForm&) = nullptr; // in place of the skeleton's SETTIEUDE
    bool accountBox = false;                 // the form has an account box over the chart of accounts
    const char* dataSetName = "P1";          // the name the layout reads the result by
};

// The specs of the report forms built so far; null for other form classes.
const ReportSpec* FindReportSpec(const QString& formClass);
const std::vector<ReportSpec>& ReportSpecs();
