/*
 * Drives the path pickers, the backup form and the maintenance menu commands as real widgets, and
 * answers from code the windows they open. A modal window holds up the code that opened it, so
 * each test registers its answer with whenModalShows before it clicks or runs anything, and reads
 * the results afterwards. Message boxes are caught by a MsgBoxRecorder in scope. The filter
 * strings are converted on their own first; the picker test then expects the same converted text
 * in the open dialog.
 */
#include "commandregistry.h"
#include "formtesting.h"
#include "maintenancecommands.h"
#include "msgbox.h"
#include "msgboxrecorder.h"
#include "privatetempfolder.h"
#include "sessiontestsupport.h"
#include "tbackupform.h"
#include "tthdmdf.h"
#include "twzeditfolder.h"
#include "twzopenfile.h"
#include "wzfilefilter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Clicks the box's button and answers its dialog with `answer` once it is up.
void pickWith(TWzButtonEdit& box, const std::function<void(QFileDialog&)>& answer) {
    // Doubles as proof that a dialog came up: it stays null if none did. After the trigger it is
    // only compared with null, because the dialog may be gone by then.
    QFileDialog* seen = nullptr;
    whenModalShows([&](QWidget& modal) {
        seen = qobject_cast<QFileDialog*>(&modal);
        // ASSERT_NE leaves only this lambda, not the test. It keeps `answer` from being called on
        // a window of another kind.
        ASSERT_NE(seen, nullptr);
        answer(*seen);
    });
    // Returns once the dialog has closed, so the answer has to be registered above.
    box.Button()->trigger();
    EXPECT_NE(seen, nullptr);
}

} // namespace

// A filter is a row of label|patterns pairs, with several patterns parted by semicolons. Each
// letter of a pattern becomes a set of its two cases, while digits, dots and underscores stay as
// they are.
TEST(WzFileFilter, ConvertsTheProgramsFiltersToCaseBlindQtFilters) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    // "Sổ sách|*.csv; *.TXT|Tất cả" splits at the bars into three parts: a label, its two
    // patterns, and a last label with no pattern, which gets *. The pattern *.* also becomes *, so
    // names without a dot match too. An empty or blank filter gives the Excel and all-files pair.
    const std::vector<Case> cases = {
        {"All Files|*.Zip", {"All Files (*.[zZ][iI][pP])"}},
        {"All Files|*.*", {"All Files (*)"}},
        {"", {"All Excel Files (*.[xX][lL][sS] *.[xX][lL][sS][xX])", "All Files (*)"}},
        {"   ", {"All Excel Files (*.[xX][lL][sS] *.[xX][lL][sS][xX])", "All Files (*)"}},
        {"Sổ sách|*.csv; *.TXT|Tất cả", {"Sổ sách (*.[cC][sS][vV] *.[tT][xX][tT])", "Tất cả (*)"}},
        {"Dữ liệu|DULIEU_*.zip", {"Dữ liệu ([dD][uU][lL][iI][eE][uU]_*.[zZ][iI][pP])"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WzFileFilter::ToQt(c.filter), c.expected) << c.filter.toStdString();

    // The converted pattern is also tried on real files. A wildcard has to cover the whole name,
    // which is why d.zipx stays out although it begins like a match.
    PrivateTempFolder folder;
    for (const char* name : {"a.zip", "B.ZIP", "c.Zip", "d.zipx", "e.txt"})
        std::ofstream(folder.file(name)) << "x";
    QDir dir(QString::fromStdString(folder.path()));
    // QDir::Name without IgnoreCase sorts by character code, so the capital B comes before the
    // small a.
    EXPECT_EQ(dir.entryList({WzFileFilter::CaseBlind("*.Zip")}, QDir::Files, QDir::Name),
              (QStringList{"B.ZIP", "a.zip", "c.Zip"}));
}

// Both pickers follow one rule: the text changes when the dialog is accepted and stays when it is
// rejected. Each is therefore tried both ways on the same object.
TEST(WzPickers, ChooseWithTheirDialogsAndKeepTheTextWhenCancelled) {
    ensureQtApp();
    PrivateTempFolder folder;
    std::ofstream(folder.file("DULIEU.ZIP")) << "x";
    const QString base = QString::fromStdString(folder.path());

    TWzOpenFile file;
    EXPECT_EQ(file.text(), QDir::homePath());
    EXPECT_EQ(file.FileFilter, "All Files|*.*");
    file.FileFilter = "All Files|*.Zip";
    // The folder the dialog opens in, as the check on d.directory() below confirms.
    file.IntDir = base;
    pickWith(file, [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Chọn file");
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.nameFilters(), QStringList{"All Files (*.[zZ][iI][pP])"});
        EXPECT_EQ(QDir(d.directory()).absolutePath(), base);
        d.selectFile(base + "/DULIEU.ZIP");
        // accept is protected in QFileDialog, so it is reached by its slot name; reject is public
        // and can be called directly.
        QMetaObject::invokeMethod(&d, "accept");
    });
    EXPECT_EQ(file.text(), base + "/DULIEU.ZIP");
    pickWith(file, [](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(file.text(), base + "/DULIEU.ZIP");
    // A blank filter falls back to the Excel one. value(0) gives an empty string for an empty
    // list, so a missing filter fails the comparison and does not stop the program.
    file.FileFilter = "  ";
    pickWith(file, [](QFileDialog& d) {
        EXPECT_EQ(d.nameFilters().value(0), "All Excel Files (*.[xX][lL][sS] *.[xX][lL][sS][xX])");
        d.reject();
    });

    TWzEditFolder edit;
    edit.setText("/không/có/thư mục này");
    EXPECT_EQ(edit.text(), "/không/có/thư mục này") << "a typed path stays as typed";
    pickWith(edit, [](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(edit.text(), "/không/có/thư mục này");
    edit.setText(base);
    // The subfolder has to exist before the dialog can enter it. Accepting with nothing else
    // selected then yields the entered folder itself, base + "/con".
    QDir(base).mkdir("con");
    pickWith(edit, [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Chọn thư mục");
        EXPECT_EQ(d.labelText(QFileDialog::Accept), "Chọn");
        EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
        d.setDirectory(base + "/con");
        QMetaObject::invokeMethod(&d, "accept");
    });
    EXPECT_EQ(edit.text(), base + "/con");
}

// BackupPg is replaced, so no archive is made and only the form's own work is tested: the folder
// it passes on and the message it builds from the result.
TEST(TBackupForm, ReportsTheArchiveOrWhyThereIsNone) {
    ensureQtApp();
    TBackupForm form;
    EXPECT_EQ(form.windowTitle(), "Sao lưu dữ liệu");
    EXPECT_EQ(form.btChapNhan->text(), "&Sao lưu");
    // The blanks around the path have to be gone when it reaches BackupPg, as `asked` shows below.
    form.txtPath->setText(" /sao lưu ");
    std::string asked;
    BackupResult next{"/sao lưu/DULIEU_ZARED4_2025_03_05_14_07_09.zip", ""};
    // `next` is captured by reference, so the second click gets the failure assigned later without
    // a new function.
    form.BackupPg = [&](const std::string& folder) {
        asked = folder;
        return next;
    };
    {
        // The block ends this recorder before the next one is made, so each counts the message of
        // its own click.
        MsgBoxRecorder box;
        form.btChapNhan->click();
        ASSERT_EQ(box.requests.size(), 1u);
        EXPECT_EQ(box.requests[0].text, "Đã thực hiện xong\r/sao lưu/DULIEU_ZARED4_2025_03_05_14_07_09.zip");
        EXPECT_EQ(box.requests[0].dialogType, MsgType::Information);
    }
    EXPECT_EQ(asked, "/sao lưu");
    next = {"", "Không tạo được thư mục sao lưu"};
    MsgBoxRecorder box;
    form.btChapNhan->click();
    ASSERT_EQ(box.requests.size(), 1u);
    EXPECT_EQ(box.requests[0].text, "Có lỗi trong việc sao lưu dữ liệu\rKhông tạo được thư mục sao lưu");
    EXPECT_EQ(box.requests[0].dialogType, MsgType::Error);
}

TEST(MaintenanceCommands, AreRegisteredUnderTheirMenuMethods) {
    CommandRegistry commands;
    RegisterMaintenanceCommands(commands);
    for (const char* method :
         {"actSaoLuDuLieuExecute", "HtPhucHoiDuLieuClick", "actSaoCDExecute", "HtKiemtraCauTrucClick"})
        EXPECT_TRUE(commands.Contains(QString::fromLatin1(method))) << method;
}

// Only the single machine has a database of its own: an office (LAN) or internet client gets the message
// for every maintenance command, and nothing of a private cluster is started or made.
TEST(MaintenanceCommands, OpenOnlyOnTheSingleMachinePlan) {
    struct Plan {
        const char* name;
        QByteArray clientSettings;
        std::string internetServers;
        bool local;
    };
    // A server address in the client settings or a list of internet servers is each enough to make
    // the program a client; with neither, it is the single machine.
    const std::vector<Plan> plans = {
        {"single machine", {}, "", true},
        {"LAN", "server.address=192.0.2.10\n", "", false},
        {"internet", {}, "203.0.113.5, 203.0.113.6", false},
    };
    const QString desktopOnly = "Chức năng này chỉ áp dụng cho phiên bản máy đơn (DESKTOP)!";
    struct Command {
        const char* method;
        QString refusal;
        int type;
    };
    const std::vector<Command> maintenance = {
        {"actSaoLuDuLieuExecute", desktopOnly, MsgType::Warning},
        {"HtPhucHoiDuLieuClick", desktopOnly, MsgType::Warning},
        {"actSaoCDExecute", desktopOnly, MsgType::Warning},
        {"HtKiemtraCauTrucClick", "Chức năng này chỉ sử dụng cho bản máy đơn", MsgType::Information},
    };
    for (const auto& plan : plans) {
        ProgramFolder folder;
        if (!plan.clientSettings.isEmpty())
            folder.writeClientSettings(plan.clientSettings);
        // The settings are written before the data module is built, because SERVLOCAL is checked
        // straight after its construction.
        folder.setSetting(InstallationSettings::kInternetServers, plan.internetServers);
        TTHDMDF dm(folder.path());
        EXPECT_EQ(dm.SERVLOCAL, plan.local) << plan.name;
        CommandRegistry commands;
        RegisterMaintenanceCommands(commands);
        for (const auto& command : maintenance) {
            const std::string what = std::string(plan.name) + ": " + command.method;
            MsgBoxRecorder box;
            QString opened;
            // The title tells whether a window opened, and the reject lets Run return. A QPointer
            // is used because the timer may already be deleted when the command ends.
            QPointer<QTimer> poll = whenModalShows([&](QWidget& form) {
                opened = form.windowTitle();
                QMetaObject::invokeMethod(&form, "reject");
            });
            // True on the client plans as well: it tells that the command was handled, not that a
            // window opened.
            EXPECT_TRUE(commands.Run(QString::fromLatin1(command.method), {})) << what;
            // A poll still waiting after a refusal would otherwise answer the next command's
            // window. Deleting null does nothing.
            delete poll.data();
            // On the single machine other messages may appear, so the refusal is searched for by
            // its text; the exact count is checked on the client plans alone.
            const bool refused = std::any_of(box.requests.begin(), box.requests.end(),
                                             [&](const auto& r) { return r.text == command.refusal; });
            EXPECT_EQ(refused, !plan.local) << what;
            if (plan.local)
                continue;
            EXPECT_EQ(opened, "") << what;
            ASSERT_EQ(box.requests.size(), 1u) << what;
            EXPECT_EQ(box.requests[0].dialogType, command.type) << what;
        }
        // Holds for the single machine too: opening and rejecting the windows starts no server and
        // makes no data folder.
        EXPECT_EQ(dm.LocalServer(), nullptr) << plan.name;
        EXPECT_FALSE(std::filesystem::exists(dm.Local.cluster.dataDir)) << plan.name;
    }
}
