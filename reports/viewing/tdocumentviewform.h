#pragma once
#include "tmodalform.h"

#include <QString>

class QHBoxLayout;
class QPdfBookmarkModel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QTreeView;

// The common ground of the document viewers: the document shown as PDF pages (an office file is converted
// by LibreOffice first, into the private output folder), loaded once the window is on screen, printing,
// and an optional bookmark pane. A viewer never writes back the file it shows.
class TDocumentViewForm : public TModalForm {
    Q_OBJECT
public:
    explicit TDocumentViewForm(QWidget* parent = nullptr);

    QPdfView* View() const { return view_; }
    QPdfDocument* Document() const { return pdf_; }
    // The PDF on screen (the file itself or its conversion); empty before loading or when it failed.
    const QString& ShownPdf() const { return shownPdf_; }

    // Shows `file`: a PDF as it is, anything else converted behind the wait dialog. False when the file is
    // missing or the conversion failed (already shown to the user).
    bool LoadFile(const QString& file);
    // Prints the pages through the print dialog.
    void PrintPages();

protected:
    // Loads what the viewer shows; runs once, after the window is on screen.
    virtual void LoadDocument() = 0;
    void showEvent(QShowEvent* event) override;
    QPushButton* addButton(const char* name, const QString& caption);
    void showBookmarks(const QString& title);
    // The exit button, at the right end of the bar.
    QPushButton* addCloseButton(const char* name, const QString& caption);

private:
    QPdfDocument* pdf_;
    QPdfView* view_;
    QTreeView* bookmarks_ = nullptr;
    QPdfBookmarkModel* bookmarkModel_ = nullptr;
    QHBoxLayout* bar_;
    QString shownPdf_;
    bool loaded_ = false;
};
