/*
 * Tests document conversion with small shell scripts in place of LibreOffice, so that failures,
 * hangs and the number of starts can be controlled. Each test works in its own temporary folder
 * and looks at what is left there: the targets, stray files and the list of starts kept by the
 * script. The last test uses the real LibreOffice and reads the words back out of the PDFs.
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

QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Replaces any older content and hands the path back, so a call can stand inside a list of
// documents. The content is flushed when `file` is destroyed on return.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// A process that has ended but not yet been reaped by its new parent counts as gone.
bool processAlive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    // The process name stands in brackets and may itself hold spaces or brackets, so the search
    // runs from the end. In "123 (sleep) S 1" the last ')' is at 10 and the state letter at 12.
    const qsizetype state = fields.lastIndexOf(')') + 2;
    // An empty read, from a process that went away after the open, gives index 1 in 0 bytes and
    // counts as gone.
    return state < fields.size() && fields.at(state) != 'Z';
}

// A LibreOffice stand-in that writes "<name>.pdf" into --outdir for every source whose name does not hold
// "hong", and adds one line per start to `calls`.
QString fakeConverter(const QTemporaryDir& dir, const QString& calls) {
    // Skips arguments up to --outdir, takes the next one as the folder and the rest as sources:
    // "/t/c.rtf" becomes "c.rtf" and then "c.pdf". A source it cannot load only prints an error
    // and the script still ends with 0, so the caller has to notice the missing output. The path
    // in `calls` goes between single quotes and must not contain one.
    return writeScript(dir, "soffice",
                       "echo start >> '" + calls.toUtf8() +
                           "'\n"
                           "while [ \"$1\" != --outdir ]; do shift; done\n"
                           "out=$2; shift 2\n"
                           "for f; do\n"
                           "  b=${f##*/}\n"
                           "  case $b in *hong*) echo \"Error: source file could not be loaded\" ;;\n"
                           "    *) echo \"pdf of $b\" > \"$out/${b%.*}.pdf\" ;; esac\n"
                           "done\n");
}

// The file's content; empty when there is none.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    // The script leaves the process id of its background sleep here, so the test can follow the
    // child and not just the script.
    const QString pidFile = dir.filePath("child.pid");
    // Writes a partial output, starts a child that would outlive it and hangs.
    const QString fake = writeScript(dir, "soffice",
                                     "while [ \"$1\" != --outdir ]; do shift; done\n"
                                     "echo partial > \"$2/b.pdf\"\n"
                                     "sleep 300 & echo $! > '" +
                                         pidFile.toUtf8() +
                                         "'\n"
                                         "wait\n");
    const QString src = writeFile(dir.filePath("b.xlsx"), "x");
    QElapsedTimer timer;
    timer.start();
    try {
        // The script would wait 300 seconds for its child, so only the limit of 700 ms can end it.
        convert(src, dir.filePath("b.pdf"), "pdf", {fake, 700});
        FAIL() << "no error";
    } catch (const DocumentConversionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), kConversionTimeoutText);
    }
    EXPECT_GE(timer.elapsed(), 700) << "the conversion had its time";
    EXPECT_FALSE(QFile::exists(dir.filePath("b.pdf")));
    QFile pid(pidFile);
    // The file exists only if the script got as far as starting its child, after the partial
    // output was written.
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    // toInt() gives 0 for text that is no number, and the check for a living process would then
    // pass without having looked at the child.
    ASSERT_GT(child, 0);
    // The group was killed before convert() returned; only the kernel's clean-up may still be running.
    for (int i = 0; i < 300 && processAlive(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached after at most 300 waits of 100 ms, about 30 seconds, or as soon as the child is
    // gone.
    EXPECT_FALSE(processAlive(child));
}

TEST(DocumentConverter, AConversionThatWritesNothingFailsAndKeepsTheOldTarget) {
    QTemporaryDir dir;
    const QString fake =
        writeScript(dir, "soffice", "echo 'Error: source file could not be loaded'\nexit 0\n");
    const QString src = writeFile(dir.filePath("c.xlsx"), "x");
    const QString dst = writeFile(dir.filePath("c.pdf"), "cũ");
    // The script ends with 0 but produces no file, so a good exit code alone must not count as
    // success.
    EXPECT_THROW(convert(src, dst, "pdf", {fake, 60000}), DocumentConversionError);
    EXPECT_EQ(readAll(dst), QByteArray("cũ"));
}

TEST(DocumentConverter, ManyDocumentsConvertInOneStart) {
    QTemporaryDir dir;
    const QString calls = dir.filePath("calls");
    const QString fake = fakeConverter(dir, calls);
    ASSERT_TRUE(QDir(dir.path()).mkpath("nguồn 2") && QDir(dir.path()).mkpath("ra"));
    // The second source has a space and accented letters in its path and a target of another name,
    // so the output "báo cáo.pdf" has to end up as "1.pdf". The third target already exists and
    // must be replaced.
    const std::vector<Conversion> documents = {
        {writeFile(dir.filePath("a.xlsx"), "x"), dir.filePath("ra/a.pdf")},
        {writeFile(dir.filePath("nguồn 2/báo cáo.docx"), "x"), dir.filePath("ra/1.pdf")},
        {writeFile(dir.filePath("c.rtf"), "x"), writeFile(dir.filePath("ra/c.pdf"), "cũ")},
    };
    convertAll(documents, "pdf", {fake, 60000});
    // One line for three documents: all of them went to a single start.
    EXPECT_EQ(readAll(calls), QByteArray("start\n"));
    EXPECT_EQ(readAll(dir.filePath("ra/a.pdf")), QByteArray("pdf of a.xlsx\n"));
    EXPECT_EQ(readAll(dir.filePath("ra/1.pdf")), QByteArray("pdf of báo cáo.docx\n"));
    EXPECT_EQ(readAll(dir.filePath("ra/c.pdf")), QByteArray("pdf of c.rtf\n"));
    // Hidden files are counted too, so a temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(dir.filePath("ra")).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "no partial file left";
    convertAll({}, "pdf", {fake, 60000});
    EXPECT_EQ(readAll(calls), QByteArray("start\n")) << "nothing to convert starts nothing";
}

// When one document fails, no target is written (an older one stays) and the failure says which.
TEST(DocumentConverter, OneFailedDocumentWritesNoTarget) {
    // `named` is what the message must mention. `starts` is the expected list of starts: one line
    // when the failure shows only after the converter has run, empty when the sources are refused
    // beforehand.
    struct Case {
        const char* what;
        std::vector<const char*> sources;
        const char* message;
        const char* named;
        const char* starts;
    };
    // "khong.xlsx" contains "hong", which the script refuses to load. "a.xlsx" and "x/a.docx" lie
    // in different folders but would both become "a.pdf" in the one output folder.
    const std::vector<Case> cases = {
        {"a document LibreOffice cannot load",
         {"a.xlsx", "khong.xlsx", "d.xlsx"},
         "Không chuyển đổi được tài liệu ",
         "khong.xlsx",
         "start\n"},
        {"two sources of one name",
         {"a.xlsx", "d.xlsx", "x/a.docx"},
         "Không chuyển đổi cùng lúc được hai tài liệu cùng tên ",
         "a",
         ""},
        {"a missing source", {"a.xlsx", "thieu.xlsx"}, "Không có file ", "thieu.xlsx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString calls = dir.filePath("calls");
        const QString fake = fakeConverter(dir, calls);
        ASSERT_TRUE(QDir(dir.path()).mkpath("x") && QDir(dir.path()).mkpath("ra"));
        std::vector<Conversion> documents;
        for (const char* source : c.sources) {
            const QString path = dir.filePath(source);
            // A source with "thieu" in its name is left unwritten, which makes it the missing one.
            if (!path.contains("thieu"))
                writeFile(path, "x");
            // The size is read before the entry is added, so the targets are numbered from 0.pdf.
            documents.push_back({path, dir.filePath("ra/%1.pdf").arg(documents.size())});
        }
        // The first source is a good one in each case, so its old target survives only if nothing
        // is put in place until all documents have converted.
        writeFile(documents[0].target, "cũ");
        try {
            convertAll(documents, "pdf", {fake, 60000});
            ADD_FAILURE() << "no error";
        } catch (const DocumentConversionError& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.startsWith(c.message) && text.contains(c.named)) << e.what();
            EXPECT_FALSE(text.contains("d.xlsx")) << "a document that converted is not blamed: " << e.what();
        }
        EXPECT_EQ(readAll(calls), QByteArray(c.starts));
        EXPECT_EQ(readAll(documents[0].target), QByteArray("cũ"));
        // Just the old target is left: no output of the documents that did convert, and no hidden
        // partial file.
        EXPECT_EQ(QDir(dir.filePath("ra")).entryList(QDir::Files | QDir::Hidden), QStringList{"0.pdf"});
    }
}

TEST(DocumentConverter, LibreOfficeConvertsTextDocumentsToPdfInOneCall) {
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("ra"));
    const std::vector<Conversion> documents = {
        {writeFile(dir.filePath("bao cao.txt"), "Báo cáo tài chính\n"), dir.filePath("ra/kết quả.pdf")},
        {writeFile(dir.filePath("thuyet minh.txt"), "Thuyết minh báo cáo\n"), dir.filePath("ra/2.pdf")},
    };
    // Called without settings, so the defaults decide which converter runs and how long it may
    // take.
    convertAll(documents, "pdf");
    // Each target is paired with the words of its own source, so outputs put under each other's
    // names would be noticed.
    for (const auto& [pdf, words] :
         {std::pair{"ra/kết quả.pdf", "Báo cáo tài chính"}, std::pair{"ra/2.pdf", "Thuyết minh báo cáo"}}) {
        QProcess text;
        // The "-" sends the text to standard output. The pdftotext tool has to be installed as
        // well, or the output stays empty and the check fails.
        text.start("pdftotext", {dir.filePath(pdf), "-"});
        text.waitForFinished();
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(words)) << pdf;
    }
    EXPECT_EQ(QDir(dir.filePath("ra")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
