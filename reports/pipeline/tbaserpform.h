#pragma once
#include "rdataset.h"
#include "reportlayout.h"
#include "reportrenderer.h"
#include "reportsession.h"
#include "tmodalform.h"

#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class TWzKbmMemTable;

// The base of every report form: the accept and exit buttons, the layout `rp` loaded afresh from the
// REPORTS folder on every run, restyled and given the unit names and signatures, and the preview.
// Descendants put their boxes into ClientArea(), fill the headings in SETTIEUDE and run their data fetch
// after the base pipeline (RunTemplatePipeline). User-interface thread.
class TBASERPForm : public TModalForm {
    Q_OBJECT
public:
    explicit TBASERPForm(QWidget* parent = nullptr);

    QWidget* ClientArea() const { return clientArea_; }
    QPushButton* cmdChap_Nhan;
    QPushButton* cmQuayRa;

    int rId = 0;
    QString ReportTmp;
    QString ReportTmp2;
    TWzKbmMemTable* XlsDs = nullptr;
    ReportLayout rp;
    ReportData rpData; // the data sets and variables the layout is filled from
    ReportSession Session;

    const std::vector<RDataset>& fListDataset() const { return datasets_; }
    // Registers a data set for spreadsheet templates; a name already there (any letter case) is replaced.
    void AddDataset(const QString& fName, TWzKbmMemTable* fDataset);
    // Fills the spreadsheet template InXls (XLS folder) with the registered data sets into OutXls.
    void XlsReport(const QString& InXls, const QString& OutXls);

    // Shows a produced workbook in the workbook viewer, maximised; tests replace the showing (ViewXlsHook).
    void ViewXls(const QString& xlsFile);
    std::function<void(const QString& xlsFile)> ViewXlsHook;

    // Loads REPORTS/<FileName>; raises ReportLayoutError ("Thiếu file : " + path) when it is missing.
    void LoadReportTmp(const QString& FileName);
    // Template, styles, unit names and signatures, headings. False (nothing loaded) when ReportTmp is
    // blank; raises when the layout cannot be read.
    bool RunTemplatePipeline();

    virtual void SETCHUCDANH();
    virtual void CHANGESTYLE();
    virtual void SETTIEUDE() {}
    // Renders `rp` with rpData and shows the preview.
    virtual void ShowRp();
    // Before rendering: the unit names take a common width, centred.
    void rpBeforePrint();

    // Renders parts into one document, writes it as PDF into the output folder and shows the preview;
    // returns the PDF written. Tests replace the showing (PreviewHook) to read the file instead.
    QString ShowDocument(const std::vector<ReportRenderer::Part>& parts);
    std::function<void(const RenderedDocument&, const QString& pdfFile)> PreviewHook;

protected:
    // The accept button: runs cmdChap_NhanClick with the button disabled, showing any error it raises.
    void runAccept();
    virtual void cmdChap_NhanClick();

private:
    QWidget* clientArea_;
    std::vector<RDataset> datasets_;
};
