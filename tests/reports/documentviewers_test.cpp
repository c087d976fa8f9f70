/*
 * Checks two document viewers against files that the report renderer makes on the spot. A layout
 * of one band is parsed, rendered without data and written as a workbook or a PDF into a temporary
 * directory, then opened through the viewer. The workbook viewer needs LibreOffice to turn its
 * file into pages, so that test is skipped without it, while the PDF test runs regardless.
 */
#include "documentconverter.h"
#include "qtapp.h"
#include "reportlayout.h"
#include "reportrenderer.h"
#include "thddkform.h"
#include "tviewxls2form.h"
#include "twzkbmmemtable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray hashOf(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString writeWorkbook(const QString& file) {
    const ReportLayout layout = ReportLayout::Parse(
        R"(<report><band kind="title" height="10"><item w="100" text="Bảng kê chi tiết"/></band></report>)",
        file);
    ReportRenderer::WriteXlsx(ReportRenderer::Render(layout, {}), file);
    return file;
}

TEST(DocumentViewers, PdfNamesAreDerivedBesideTheFile) {
    EXPECT_EQ(TViewXls2Form::PdfNameFor("/t/TABC.XLS"), "/t/TABC.pdf");
    EXPECT_EQ(TViewXls2Form::PdfNameFor("/x/T.XLSX"), "/x/T.pdf");
    // Just the last suffix is replaced, so bc.2025.xlsx keeps its .2025.
    EXPECT_EQ(TViewXls2Form::PdfNameFor("/x/bc.2025.xlsx"), "/x/bc.2025.pdf");
}

TEST(DocumentViewers, TheWorkbookViewerShowsPagesExportsAndNeverWritesTheWorkbook) {
    ensureQtApp();
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString workbook = writeWorkbook(dir.filePath("T.xlsx"));
    // Taken before the viewer touches the file, so the comparison at the end covers loading and
    // exporting alike.
    const QByteArray before = hashOf(workbook);
    TViewXls2Form viewer;
    viewer.FileXls = workbook;
    ASSERT_TRUE(viewer.LoadFile(workbook));
    EXPECT_GE(viewer.Document()->pageCount(), 1);
    ASSERT_TRUE(viewer.ExportPdf());
    EXPECT_EQ(viewer.filePdf, dir.filePath("T.pdf"));
    EXPECT_GT(QFileInfo(viewer.filePdf).size(), 0);
    EXPECT_EQ(hashOf(workbook), before);
}

TEST(DocumentViewers, TheGuideViewerOpensAPdfOnceShown) {
    ensureQtApp();
    QTemporaryDir dir;
    const ReportLayout layout = ReportLayout::Parse(
        R"(<report><band kind="title" height="10"><item w="100" text="Hướng dẫn"/></band></report>)", "x");
    const QString pdf = dir.filePath("HDDK.pdf");
    ReportRenderer::WritePdf(ReportRenderer::Render(layout, {}), pdf);
    THDDKForm viewer;
    viewer.filePdf = pdf;
    // exec() blocks in its own event loop, so the closing call has to be queued beforehand;
    // without it the test would never return.
    QTimer::singleShot(200, &viewer, &QDialog::reject);
    viewer.exec();
    EXPECT_EQ(viewer.Document()->pageCount(), 1);
    EXPECT_NE(viewer.findChild<QWidget*>("Bookmark"), nullptr);
}

} // namespace
