#include "formtesting.h"
#include "msgboxrecorder.h"
#include "outputfolder.h"
#include "reportrenderer.h"
#include "treportpreviewform.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A one-page PDF in the output folder, as a report's preview gets it.
QString previewPdf() {
    const QString pdf = OutputFolder::NewFile(QStringLiteral("T"), QStringLiteral(".pdf"));
    QPdfWriter writer(pdf);
    writer.newPage();
    return pdf;
}

// What the export dialog offers when it comes up (its folder and the name in its name box); then `answer`
// runs on it.
struct Offer {
    QString folder;
    QString name;
};
void whenExportAsks(Offer& offer, std::function<void(QFileDialog&)> answer) {
    whenModalShows([&offer, answer](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (!dialog) {
            ADD_FAILURE() << "another window: " << modal.objectName().toStdString();
            modal.close();
            return;
        }
        offer.folder = dialog->directory().absolutePath();
        offer.name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        answer(*dialog);
    });
}

} // namespace

// The export dialog offers the report's title as the file name every time it opens, in the folder of the last
// export; a "/" of the title ("B01/BCTC") does not make a folder of it.
TEST(ReportPreview, EveryExportOffersTheReportsTitleAsTheFileName) {
    ensureQtApp();
    const RenderedDocument document;
    TReportPreviewForm preview(document, previewPdf());
    preview.setWindowTitle(QStringLiteral("Báo cáo tình hình tài chính (Mẫu B01/BCTC)"));
    showActive(preview);
    QTemporaryDir folder;
    const QString expected = QStringLiteral("Báo cáo tình hình tài chính (Mẫu B01-BCTC).pdf");

    Offer first;
    whenExportAsks(first, [&](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        dialog.selectFile(expected);
        static_cast<QDialog&>(dialog).accept();
    });
    MsgBoxRecorder messages;
    preview.btnPdf->click();
    EXPECT_EQ(first.name, expected);
    ASSERT_TRUE(QFile::exists(QDir(folder.path()).filePath(expected)));

    Offer second;
    whenExportAsks(second, [](QFileDialog& dialog) {
        if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
            dialog.grab().save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/export_dialog_again.png");
        dialog.reject();
    });
    preview.btnPdf->click();
    EXPECT_EQ(second.name, expected);
    EXPECT_EQ(second.folder, QDir(folder.path()).absolutePath());
    ASSERT_EQ(messages.requests.size(), 1u) << "the one export done";
    EXPECT_EQ(messages.requests[0].text, "Đã thực hiện xong");
}

// A preview's PDF is nobody else's: it goes with the preview, not with the seven-day clean-up.
TEST(ReportPreview, ThePreviewsPdfIsRemovedWhenThePreviewCloses) {
    ensureQtApp();
    const RenderedDocument document;
    const QString pdf = previewPdf();
    {
        TReportPreviewForm preview(document, pdf);
        showActive(preview);
        EXPECT_TRUE(QFile::exists(pdf));
        preview.btnQuayRa->click();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}
