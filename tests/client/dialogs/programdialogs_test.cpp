/*
 * Checks how file dialogs created by plain Qt code behave once InstallProgramDialogs has been
 * applied to the application. A save dialog is shown, a round of events is processed, and only
 * then are its folder, suggested name and visible texts read back. The program's data root is
 * pointed at a temporary directory through an environment variable before the dialog is created.
 * SuggestedFileName is also tested alone, without a window.
 */
#include "programdatafolder.h"
#include "programdialogs.h"
#include "qtapp.h"

#include <QAbstractButton>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Every text a user reads in the window: title, labels, buttons and column headings.
QStringList textsOf(QWidget& window) {
    QStringList texts{window.windowTitle()};
    // Visibility is asked relative to the window, so widgets the dialog has switched off do not
    // count as text a user reads.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window))
            texts << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window))
            texts << button->text();
    for (const QTreeView* view : window.findChildren<QTreeView*>())
        if (view->isVisibleTo(&window))
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c))
                    texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

} // namespace

TEST(ProgramDialogs, ASaveDialogSpeaksVietnameseOpensInOutAndSuggestsANameFromTheReportAndDate) {
    QApplication& app = ensureQtApp();
    // The static makes the installation happen once per process even if the test is repeated; the
    // comma operator turns the call into a value to store.
    static const bool installed = (InstallProgramDialogs(app), true);
    (void)installed;
    QTemporaryDir state;
    qputenv(ProgramDataFolder::kRootVariable, state.path().toUtf8());

    QWidget report;
    report.setWindowTitle(QStringLiteral("Báo cáo tình hình tài chính (B01/BCTC)"));
    // The empty directory argument leaves the choice of folder open. The suggested name comes from
    // the parent's title and its extension from the filter.
    QFileDialog dialog(&report, QStringLiteral("Kết xuất báo cáo"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QCoreApplication::processEvents();

    const QString out = ProgramDataFolder::Folder(ProgramDataFolder::kOut);
    // absolutePath() has no trailing slash while the program's folder does, so one is added before
    // comparing.
    EXPECT_EQ(QDir(dialog.directory()).absolutePath() + "/", out);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    // The slash in B01/BCTC would split the path, so it becomes a hyphen; then follow an
    // underscore, the date and .pdf.
    EXPECT_EQ(dialog.selectedFiles().first(),
              out + QStringLiteral("Báo cáo tình hình tài chính (B01-BCTC)_") + date + ".pdf");

    const QStringList texts = textsOf(dialog);
    // Compared as whole strings, so the ampersands that mark shortcut letters are part of the
    // match.
    for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel", "Name",
                                "Size", "Date Modified", "Back", "Detail View"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << "\n"
                                                                   << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tìm trong:"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Lưu"))) << texts.join(" | ").toStdString();
    dialog.close();

    // A folder the caller names is kept.
    QFileDialog chosen(&report, QStringLiteral("Chọn file"), state.path());
    chosen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(chosen.directory()).absolutePath(), QDir(state.path()).absolutePath());
    // The temporary directory goes away with this test, so the variable must not keep pointing at
    // it.
    qunsetenv(ProgramDataFolder::kRootVariable);
}

TEST(ProgramDialogs, SuggestedNamesHoldNoCharacterAFileNameCannotHave) {
    // Outer spaces are trimmed, the colon and the slash become hyphens, and the extension is taken
    // from the pattern in the filter.
    EXPECT_EQ(SuggestedFileName(QStringLiteral("  Sổ: B01/BCTC  "), "2026_01_02", "Excel Workbook (*.xlsx)"),
              QStringLiteral("Sổ- B01-BCTC_2026_01_02.xlsx"));
    // With no title a fixed name stands in, and with no filter there is no extension.
    EXPECT_EQ(SuggestedFileName(QString(), "2026_01_02", QString()), QStringLiteral("ZARED4_2026_01_02"));
}
