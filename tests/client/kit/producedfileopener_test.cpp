// The opener of produced files against a PATH of the test's own: no xdg-open, one that fails, one that
// opens.
#include "msgboxrecorder.h"
#include "producedfileopener.h"
#include "qtapp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits until no xdg-open started by the opener is left (its answer has then been taken).
void waitForOpeners() {
    // The wait is capped at two minutes, so a script that hangs fails the test instead of blocking
    // the run.
    QElapsedTimer waited;
    waited.start();
    while (!qApp->findChildren<QProcess*>().isEmpty() && waited.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not carry out deferred deletions when no event loop is running, as in
        // a test body. Without this line a finished QProcess released by deleteLater would stay a
        // child of qApp and the loop would run to its limit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(qApp->findChildren<QProcess*>().isEmpty()) << "xdg-open never ended";
}

TEST(ProducedFileOpener, NamesTheFullPathWhenNoProgramOpensTheFile) {
    ensureQtApp();
    struct Case {
        const char* name;
        const char* xdgOpen; // the script's body; none: PATH holds no xdg-open
        bool told;
    };
    // Two scripts write their argument to a file named asked next to themselves, then exit with 3
    // or 0. The third kills its own shell, so it ends by a signal and has no exit code.
    const std::vector<Case> cases = {
        {"no xdg-open", nullptr, true},
        {"no program for the type", "echo \"$1\" > \"$(dirname \"$0\")/asked\"; exit 3", true},
        {"killed", "kill -9 $$", true},
        {"opened", "echo \"$1\" > \"$(dirname \"$0\")/asked\"; exit 0", false},
    };
    // PATH belongs to the whole process; it is put back before the checks, so one that fails early
    // does not leave it changed for later tests.
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin, out;
        ASSERT_TRUE(bin.isValid() && out.isValid());
        if (c.xdgOpen) {
            QFile script(bin.filePath("xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.xdgOpen + "\n");
            // The script must be closed before it is run, since Linux refuses to execute a file
            // that is still open for writing.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString file = out.filePath("TABCDEFGHIJKLMNOPQRS.xlsx");
        QFile(file).open(QIODevice::WriteOnly);
        // The scripts call dirname, hence the system folders after the test's own. The case
        // without a script gets the empty folder alone, because a system folder could hold a real
        // xdg-open.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        if (!c.xdgOpen)
            qputenv("PATH", QFile::encodeName(bin.path()));
        MsgBoxRecorder boxes;
        ProducedFileOpener::Open(file);
        waitForOpeners();
        qputenv("PATH", path);

        if (c.told) {
            ASSERT_EQ(boxes.requests.size(), 1u);
            EXPECT_EQ(boxes.requests[0].text,
                      "Không mở được file. File đã được ghi tại:\r" + QDir::toNativeSeparators(file));
        } else {
            EXPECT_TRUE(boxes.requests.empty());
        }
        // The killed script writes no asked file, so there is nothing to compare for it.
        if (c.xdgOpen && !QByteArray(c.xdgOpen).startsWith("kill")) {
            QFile asked(bin.filePath("asked"));
            ASSERT_TRUE(asked.open(QIODevice::ReadOnly)) << "xdg-open was asked";
            // echo ends the path with a newline, which trimmed() removes.
            EXPECT_EQ(QString::fromLocal8Bit(asked.readAll()).trimmed(), file);
        }
        EXPECT_TRUE(QFile::exists(file)) << "the file stays";
    }
}

} // namespace
