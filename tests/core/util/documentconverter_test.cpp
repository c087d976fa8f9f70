/*
 * Runs convert against a missing program, a hanging one, one that writes nothing and a real
 * LibreOffice, and checks the error and the files left behind. The failing cases pass a program
 * path and a time limit; where a program is needed, writeScript makes a shell script to play its
 * part. Each test works in a temporary folder of its own.
 */
#include "documentconverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// The file is closed before anyone runs it, since Linux refuses to execute a file that is still
// open for writing. The interpreter line is added here, so the body holds commands only.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The file is closed, and its content flushed, when the local object goes out of scope.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. A process that
// has ended but has not been reaped still counts as alive.
bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST(DocumentConverter, WithoutLibreOfficeSaysSo) {
    QTemporaryDir dir;
    const QString src = writeFile(dir.filePath("a.xlsx"), "x");
    try {
        convert(src, dir.filePath("a.pdf"), "pdf", {dir.filePath("khong-co-soffice"), 1000});
        FAIL() << "no error";
    } catch (const DocumentConversionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), kNoLibreOfficeText);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")));
}

TEST(DocumentConverter, AHangingConversionIsKilledWithItsChildrenAndLeavesNothing) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("child.pid");
    // Writes a partial output, starts a child that outlives it and hangs.
    const QString fake = writeScript(dir, "soffice",
                                     "for a; do out=$a; done\n"
                                     "sleep 300 & echo $! > '" + pidFile.toUtf8() + "'\n"
                                     "wait\n");
    const QString src = writeFile(dir.filePath("b.xlsx"), "x");
    QElapsedTimer timer;
    timer.start();
    try {
        convert(src, dir.filePath("b.pdf"), "pdf", {fake, 700});
        FAIL() << "no error";
    } catch (const DocumentConversionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), kConversionTimeoutText);
    }
    // The script would wait 300 seconds for its child, so returning within ten shows that the time
    // limit ended it.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(QFile::exists(dir.filePath("b.pdf")));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    // Polls up to 50 times at 100 ms, about five seconds, because a killed child stays visible
    // until the process that inherited it has reaped it.
    for (int i = 0; i < 50 && processAlive(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(processAlive(child));
}

TEST(DocumentConverter, AConversionThatWritesNothingFailsAndKeepsTheOldTarget) {
    QTemporaryDir dir;
    // The script reports its error in text but exits with 0, so convert cannot go by the exit code
    // alone.
    const QString fake = writeScript(dir, "soffice", "echo 'Error: source file could not be loaded'\nexit 0\n");
    const QString src = writeFile(dir.filePath("c.xlsx"), "x");
    const QString dst = writeFile(dir.filePath("c.pdf"), "cũ");
    EXPECT_THROW(convert(src, dst, "pdf", {fake, 5000}), DocumentConversionError);
    QFile old(dst);
    old.open(QIODevice::ReadOnly);
    // The old target must survive a failed conversion, so it may not be emptied or removed
    // beforehand.
    EXPECT_EQ(old.readAll(), QByteArray("cũ"));
}

TEST(DocumentConverter, LibreOfficeConvertsATextDocumentToPdf) {
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString src = writeFile(dir.filePath("bao cao.txt"), "Báo cáo tài chính\n");
    const QString dst = dir.filePath("kết quả.pdf");
    convert(src, dst, "pdf");
    QProcess text;
    text.start("pdftotext", {dst, "-"});
    text.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Báo cáo tài chính"));
    // Just the source and the PDF may remain. Hidden files are counted too, so a leftover lock or
    // temporary file would make a third.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
