#pragma once
#include "reportrenderer.h"
#include "tmodalform.h"

class QPdfDocument;
class QPdfView;
class QPushButton;

// The print preview of a report: its pages as the PDF they were written to (zoom 120 %), printing, and
// export to PDF, XLSX and XLS. Exports write the file completely or not at all and say where it went; the
// dialog offers the report's title as the file name. The PDF is the preview's own: it is removed when the
// preview goes.
class TReportPreviewForm : public TModalForm {
    Q_OBJECT
public:
    TReportPreviewForm(const RenderedDocument& document, const QString& pdfFile, QWidget* parent = nullptr);
    ~TReportPreviewForm() override;

    QPdfView* View() const { return view_; }
    QPdfDocument* Document() const { return pdf_; }

    // The exports the buttons run after asking for a target; a target held by another program is refused
    // with a message. They raise on failure.
    void ExportPdf(const QString& target);
    void ExportXlsx(const QString& target);
    void ExportXls(const QString& target);

    QPushButton* btnIn;
    QPushButton* btnPdf;
    QPushButton* btnXlsx;
    QPushButton* btnXls;
    QPushButton* btnQuayRa;

private:
    void exportAs(const QString& filter, const QString& suffix,
                  void (TReportPreviewForm::*write)(const QString&));
    void print();

    const RenderedDocument& document_;
    QString pdfFile_;
    QPdfDocument* pdf_;
    QPdfView* view_;
};

// "File: <path> đang được sử dụng" + CR + "Đóng File này sau đó thực hiện lại" when another program holds
// the target; empty otherwise.
QString TargetInUseMessage(const QString& target);
