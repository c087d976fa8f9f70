/*
 * Holds the table of report forms as plain data and finds a form in it by class name. Each entry
 * lists the statements a form fetches, in order, with the flags and function pointers that extend
 * or replace the standard run. The table is built on first use and kept until the program ends, so
 * the pointers handed out by the lookup stay valid.
 */
#include "reportspec.h"

#include "financialstatementhooks.h"
#include "notesdocumentreport.h"
#include "trialbalancereports.h"

const std::vector<ReportSpec>& ReportSpecs() {
    static const std::vector<ReportSpec> specs = [] {
        ReportSpec b01tc{"TB01TCFORM", {{"pdKetQua", "qB01TCFunction"}, {"qdKetQUa", "qB01TCLines"}}};
        b01tc.unitNamesUpper = true;

        // The cross-tab takes its amounts, columns and lines by position, as the second, third and
        // fourth statement. A statement inserted between these would shift them.
        ReportSpec b01qt{"TB01QTFORM",
                         {{"pdKetQua", "qB01QTFunction"},
                          {"qdKetQUa", "qB01QTAmounts"},
                          {"qdDTPS", "qB01QTColumns"},
                          {"qdChiTieu", "qB01QTLines"}}};
        b01qt.output = ReportOutput::CrossTab;
        b01qt.columnListViewer = true;

        // The financial statements B02 to B05 and the supplementary information B01/BSTT.
        ReportSpec b02tc{"TB02TCFORM", {{"pdKetQua", "qB02TCFunction"}, {"qdKetQUa", "qB01TCLines"}}};
        b02tc.unitNamesUpper = true;
        b02tc.setsTenCq1Variable = true;
        b02tc.developerXlsx = "B02TCTH.XLSX";
        // B02, B03 and B04 read the same qB01TCLines as B01 and differ in the function run before
        // it, so a change to that select reaches all of them, and P1 of the supplementary
        // information too.
        ReportSpec b03atc{"TB03ATCFORM", {{"pdKetQua", "qB03TCFunction"}, {"qdKetQUa", "qB01TCLines"}}};
        b03atc.unitNamesUpper = true;
        b03atc.setsTenCq1Variable = true;
        b03atc.beforeBind = FinancialStatementHooks::CashFlow;
        ReportSpec b04atc{"TB04ATCFORM", {{"pdKetQua", "qB04ATCFunction"}, {"qdKetQUa", "qB01TCLines"}}};
        b04atc.unitNamesUpper = true;
        b04atc.developerXlsx = "B04ATC.XLSX";
        ReportSpec b05tc{"TB05TCFORM", {{"pdKetQua", "qB05TCFunction"}, {"qdKetQUa", "qB05TCLines"}}};
        b05tc.unitNamesUpper = true;
        b05tc.beforeBind = FinancialStatementHooks::NetAssets;
        b05tc.developerXlsx = "B05TC.XLSX";
        // Both selects name their data set, because the default would give P1 to the second
        // statement and nothing to the fourth. Each function stands right before the select of
        // what it prepared.
        ReportSpec b01bstt{"TB01BSTTFORM",
                           {{"pdKetQua", "qB011BSTTFunction"},
                            {"qdKetQua", "qB01TCLines", "P1"},
                            {"pdKetQua2", "qB012BSTTFunction"},
                            {"qdKetQua2", "qB01BSTT2Lines", "P2"}}};
        b01bstt.beforeBind = FinancialStatementHooks::SupplementaryInformation;

        // The notes documents, filled from Word templates.
        ReportSpec b04tc{"TB04TCFORM",
                         {{"pKetQua", "qB04TCFunction"}, {"ToTalScan", "qB04TCSections"}, {"dbLines", "qB04NotesLines"}}};
        ReportSpec b04tcth{"TB04TCTHFORM",
                           {{"pKetQua", "qB04TCTH2Function"},
                            {"qdKetQUa", "qB04AllLines"},
                            {"ToTalScan", "qB04TCTHSections"},
                            {"dbLines", "qB04NotesLines"}}};
        ReportSpec c08{"TC08FORM", {{"pKetQua", "qC08Function"}, {"dbLines", "qC08Lines"}}};
        // The loop goes over pointers so that the specs themselves are changed, not copies of
        // them.
        for (ReportSpec* document : {&b04tc, &b04tcth, &c08}) {
            document->setup = NotesDocumentReport::Setup;
            document->accept = NotesDocumentReport::Accept;
        }

        // Trial-balance reports.
        ReportSpec cdtk{"TCDTKForm", {{"pdKetQua", "qCDTKFunction"}}};
        cdtk.quarterEnabled = true;
        cdtk.dataSetName = "rDS";
        cdtk.setup = TrialBalanceReports::SetUpCdtk;
        cdtk.headings = TrialBalanceReports::CdtkHeadings;
        cdtk.accept = TrialBalanceReports::AcceptCdtk;
        ReportSpec b1tk{"TB1TKForm", {{"pKetQua", "qB1TKFunction"}, {"Tmp", "qB1TKRows"}, {"qTong", "qB1TKTotals"}}};
        b1tk.quarterEnabled = true;
        b1tk.unitRequired = false;
        b1tk.accountBox = true;
        b1tk.setup = TrialBalanceReports::SetUpB1tk;
        b1tk.accept = TrialBalanceReports::AcceptB1tk;
        ReportSpec checkCdtk2{"TCHECK_CDTK2FORM", {{"pdKetQua", "qCheckCDTK2Function"}}};
        checkCdtk2.unitRequired = false;
        checkCdtk2.dataSetName = "rDS";
        checkCdtk2.setup = TrialBalanceReports::SetUpCheck;
        checkCdtk2.headings = TrialBalanceReports::CheckHeadings;

        // The braced list copies the specs into the vector, so a field set on one of the local
        // variables must be set before this point to reach the table.
        return std::vector<ReportSpec>{b01tc, b01qt,   b02tc, b03atc, b04atc, b05tc,
                                       b01bstt, b04tc, b04tcth, c08,   cdtk,   b1tk,  checkCdtk2};
    }();
    return specs;
}

// Case does not matter, since the class names are spelled both ways: "TCDTKFORM" finds the entry
// "TCDTKForm". The scan returns the first match.
const ReportSpec* FindReportSpec(const QString& formClass) {
    for (const ReportSpec& spec : ReportSpecs())
        if (formClass.compare(QLatin1String(spec.formClass), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}
