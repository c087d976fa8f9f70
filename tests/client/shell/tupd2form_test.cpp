/*
 * Runs the update form against a local HTTP server and a scratch program folder, from the version
 * check to unpacking and restart. A test publishes a release, builds a form over the fixture's
 * folder and key, and then starts the update by a click, by showing the form or by a direct call.
 * The outcome is read from outside: the recorded message boxes, the paths the server was asked
 * for, the restart counter, and a snapshot of the program folder taken before the update.
 */
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "tupd2form.h"
#include "twhatnewform.h"
#include "updatefixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace updatefixture;

namespace {

// Presses a button of the release-notes window once it is up, and keeps the text it showed.
class NotesAnswer {
public:
    // Must be created before the click that opens the notes: the modal window runs its own event
    // loop inside that click, and only this timer gets a turn there. The slot holds `this` and the
    // bare `button` pointer, so the object must stay where it is and the name must outlive it, as
    // a string literal does.
    explicit NotesAnswer(const char* button) {
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            auto* notes = qobject_cast<TWhatNewForm*>(QApplication::activeModalWidget());
            if (!notes)
                return;
            shownText = notes->rtf->toPlainText();
            // The text is read and the timer stopped before the click, because the click ends the
            // window and a further tick must not press again.
            poll_.stop();
            notes->findChild<QPushButton*>(button)->click();
        });
        poll_.start(10);
    }

    QString shownText;

private:
    QTimer poll_;
};

class Upd2Form : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, since Qt widgets need an application object before the first of them is
        // built.
        ensureQtApp();
        program = scratch.path() / "zared4";
        writeFile(program / "zared4", "old program");
        writeFile(program / "REPORTS/B01.fr3", "old report");
        // Taken before any update runs; tests of refused or cancelled updates compare the folder
        // with it to show that no file changed.
        installed = snapshot(program);
        package =
            makeZip(scratch.path(), {{"zared4", "new program", S_IFREG | 0755}, {"REPORTS/B01.fr3", "new"}});
    }

    // Builds a form that trusts the key pair `maker`, so a package passes the signature check only
    // with a signature from that pair over the same bytes.
    std::unique_ptr<TUpd2Form> form(std::vector<std::string> bases, const QString& running = "12.0.0.18") {
        TUpd2Form::Setup setup;
        setup.bases = std::move(bases);
        setup.publicKey = maker.publicKeyBase64();
        setup.programFolder = program;
        setup.runningVersion = running;
        setup.draw = [] { return 0; };
        // Counts the call and reports success, so no program is started. It refers to the fixture,
        // which outlives the window held in the test body.
        setup.restart = [this] {
            ++restarts;
            return true;
        };
        return std::make_unique<TUpd2Form>(std::move(setup));
    }

    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const auto& request : recorder.requests)
            texts.push_back(request.text);
        return texts;
    }

    bool asked(const std::string& path) const {
        // Kept in a local so that both iterators below belong to the same list.
        const auto requests = release.server.requests();
        return std::find(requests.begin(), requests.end(), path) != requests.end();
    }

    // Declared first and so destroyed last: the folder is still there while the other members are
    // torn down.
    TempFolder scratch;
    fs::path program;
    std::map<std::string, std::string> installed;
    std::string package;
    KeyPair maker;
    PublishedRelease release;
    MsgBoxRecorder recorder;
    int restarts = 0;
};

TEST_F(Upd2Form, ManualCheckShowsNotesThenInstallsAndRestarts) {
    release.publish("12.0.0.19", package, maker.sign(package), "{\\rtf1 Thêm báo cáo B09\\par}");
    auto window = form({release.server.base()});
    NotesAnswer answer("btChapNhan");
    // Returns only after the notes have been answered and the update has run, so the checks below
    // need no waiting.
    QTest::mouseClick(window->btChapNhan, Qt::LeftButton);

    // The line break at the end comes from the closing \par of the published RTF.
    EXPECT_EQ(answer.shownText, "Thêm báo cáo B09\n");
    EXPECT_EQ(readFile(program / "zared4"), "new program");
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(window->NewVer, "12.0.0.19");
    // The log also fixes the order of steps: version file, comparison, notes, package, unpacking.
    // The notes come before the package, which is why cancelling them can save the download.
    EXPECT_EQ(window->Memo1->toPlainText(), "Download file: KVETH12.TXT\n"
                                            "Phiên bản trên Server: 12.0.0.19\n"
                                            "Phiên bản trên máy: 12.0.0.18\n"
                                            "Download file: KVETHNEW12.RTF\n"
                                            "Download file: KVETH12A.ZIP\n"
                                            "Đang giải nén file: KVETH12A.ZIP");
}

TEST_F(Upd2Form, CancelledNotesDownloadNothing) {
    release.publish("12.0.0.19", package, maker.sign(package));
    auto window = form({release.server.base()});
    NotesAnswer answer("btHuyBo");
    QTest::mouseClick(window->btChapNhan, Qt::LeftButton);
    // Shows that the notes window did come up; without this, the checks below would also pass for
    // a form that did nothing at all.
    EXPECT_FALSE(answer.shownText.isEmpty());
    EXPECT_FALSE(asked("/UPDATE/KVETH12A.ZIP"));
    EXPECT_EQ(snapshot(program), installed);
    EXPECT_EQ(restarts, 0);
}

TEST_F(Upd2Form, SameVersionIsNoUpdateAndSaysSoOnlyWhenAsked) {
    release.publish("12.0.0.18", package, maker.sign(package));
    auto window = form({release.server.base()});
    // The quiet check goes first, while the recorder is still empty, so the message at index 0
    // further down can only come from the second call.
    EXPECT_FALSE(window->IsHaveNewVersion(false));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(window->IsHaveNewVersion(true));
    EXPECT_EQ(messages(), std::vector<QString>{"Chưa có phiên bản mới"});
    EXPECT_EQ(recorder.requests[0].dialogType, MsgType::Warning);
}

TEST_F(Upd2Form, FirstReleaseCountsAsOlderThanAnyPublishedOne) {
    release.publish("1.0.1", package, maker.sign(package));
    auto window = form({release.server.base()}, "1.0.0");
    EXPECT_TRUE(window->IsHaveNewVersion(false));
}

TEST_F(Upd2Form, UpdateAtOnceRefusesATamperedPackageAndSaysWhy) {
    std::string tampered = package;
    // Flips a single bit a third of the way in. The size stays the same, and the signature is
    // still the one made over the intact package, so the two no longer match.
    tampered[tampered.size() / 3] ^= 0x20;
    release.publish("12.0.0.19", tampered, maker.sign(package));
    auto window = form({release.server.base()});
    // Set before show(), because here the form starts the update by itself and no button is
    // pressed.
    window->Checknew = true;
    window->show();
    // Keeps the event loop running and returns as soon as the form is hidden; the 60 seconds are
    // only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));

    EXPECT_FALSE(window->isVisible()) << "the update at once closes the form";
    EXPECT_EQ(snapshot(program), installed);
    EXPECT_EQ(restarts, 0);
    const auto texts = messages();
    ASSERT_EQ(texts.size(), 1u) << "no connection error after a refused package";
    // The fixed first line ends at the "\r" and the reason follows it, so the parts are checked
    // separately.
    EXPECT_TRUE(texts[0].startsWith("Có lỗi trong việc download file KVETH12A.ZIP\r"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("chữ ký số"));
    EXPECT_TRUE(texts[0].contains("Chương trình không bị thay đổi."));
}

TEST_F(Upd2Form, UnreachableServerEndsTheUpdateWithTheConnectionMessage) {
    auto window = form({LoopbackHttpServer::closedBase()});
    window->DoUpdate();
    // Two messages in this order, the first without a reason after the file name. A refused
    // package, in contrast, gives just one message.
    EXPECT_EQ(messages(),
              (std::vector<QString>{"Có lỗi trong việc download file KVETH12A.ZIP", "Lỗi kết nối máy chủ"}));
    EXPECT_EQ(snapshot(program), installed);
    EXPECT_TRUE(window->Memo1->toPlainText().contains("không kết nối được máy chủ"));
}

TEST_F(Upd2Form, PackageWithAnEscapingEntryIsRefusedAtUnpacking) {
    const std::string escaping = makeZip(scratch.path(), {{"zared4", "new"}, {"../../evil.sh", "rm -rf"}});
    // Signed over its own bytes, so the signature matches and the refusal has to come from
    // unpacking.
    release.publish("12.0.0.19", escaping, maker.sign(escaping));
    auto window = form({release.server.base()});
    window->DoUpdate();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Lỗi giải nén file: KVETH12A.ZIP\r"));
    EXPECT_TRUE(messages()[0].contains("Chương trình không bị thay đổi."));
    // The harmless "zared4" entry stands before the escaping one, so an unchanged folder shows
    // that it was not installed ahead of the refusal.
    EXPECT_EQ(snapshot(program), installed);
    EXPECT_FALSE(fs::exists(scratch.path() / "evil.sh"));
    EXPECT_EQ(restarts, 0);
}

TEST_F(Upd2Form, ReachabilityOfAnUpdateBase) {
    EXPECT_TRUE(IsUrlReachable(QString::fromStdString(release.server.base())));
    EXPECT_FALSE(IsUrlReachable(QString::fromStdString(LoopbackHttpServer::closedBase())));
}

} // namespace
