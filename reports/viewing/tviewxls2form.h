#pragma once
#include "tdocumentviewform.h"

// Shows a produced workbook or document (XLSX, XLS, DOCX, RTF) as its printed pages, with print, export
// to PDF ("Xuất PDF", beside the file under its name with ".pdf") and "Sửa", which opens the file in
// LibreOffice; after editing there "Tải lại" shows it anew. The viewer itself never writes the file.
class TViewXls2Form : public TDocumentViewForm {
    Q_OBJECT
public:
    explicit TViewXls2Form(QWidget* parent = nullptr);

    QString FileXls;
    QString filePdf; // derived at the first export and kept

    QPushButton* btnIn;
    QPushButton* btnPdf;
    QPushButton* btnSua;
    QPushButton* btnTaiLai;
    QPushButton* cxButton6;

    // Writes the PDF of the shown file to filePdf (derived from the file's name when empty); behind the wait
    // dialog. False when it failed (already shown).
    bool ExportPdf();
    // The PDF name of a file: its folder and name with the extension ".pdf" (C:/T/TABC.XLS -> C:/T/TABC.pdf).
    static QString PdfNameFor(const QString& file);

protected:
    void LoadDocument() override;
    // The file shown; TViewDoc2F shows fileDoc.
    virtual const QString& SourceFile() const { return FileXls; }
};
