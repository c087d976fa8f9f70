#include "commandregistry.h"
#include "formtesting.h"
#include "samplecatalogueform.h"
#include "sampletables.h"
#include "sessiontestsupport.h"
#include "tchonnam3form.h"
#include "tchonnamform.h"
#include "tmainform.h"
#include "tthdmdf.h"
#include "useradminclient.h"
#include "wzfiles.h"
#include "wzversion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const int kToday = QDate::currentDate().year();

// Acts on the first modal dialog of class Form that comes up (the wait dialog in between is left alone).
// Returns the watch, which ends itself once the dialog showed; a caller expecting no dialog deletes it.
template <class Form> QTimer* whenDialogShows(std::function<void(Form&)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->deleteLater();
        action(*form);
    });
    poll->start(10);
    return poll;
}

// The unit DV1 of the session tests with its expense items in some years, an ordinary user NV beside the
// developer account KT, and the main window over a data module that reaches the unit's server.
class MainWindowStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        PgConnection admin(unit_.db.superuserConninfo());
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, dev, pwhash) VALUES "
                   "('DV1', 'NV', 'Lê Thị Nhân', 0, 0, $1)",
                   {PasswordHasher::hash("mật")});
        unit_.start();
        folder_.useLanServer();
        developerMode(true);
    }
    void TearDown() override {
        window_.reset();
        dm_.reset();
    }

    void exec(const std::string& sql) { PgConnection(unit_.db.superuserConninfo()).exec(sql); }
    void addYears(std::initializer_list<int> years) {
        for (int year : years)
            exec("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', " +
                 std::to_string(year) + ", '6000', 'Tiền lương')");
    }
    int rowsOfYear(int year) {
        return std::stoi(PgConnection(unit_.db.superuserConninfo())
                             .exec("SELECT count(*) FROM kveth.dmmucchi WHERE ma_dv2 = 'DV1' AND nam = " +
                                   std::to_string(year))
                             .value(0, 0));
    }
    void developerMode(bool on) {
        const QString marker = folder_.path() + "/" + kDeveloperMarkerFile;
        if (on)
            writeFile(marker, "");
        else
            QFile::remove(marker);
    }

    // Shows a new main window and waits until its start-up sequence has run with the given log-on.
    void startAs(const QString& user, const QString& password) {
        window_.reset();
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->M_PortLan = unit_.port();
        window_ = std::make_unique<TMainForm>(*dm_, commands_);
        logOnAs(user, password);
        window_->RequestQuit = [this] { ++quitRequests_; };
        window_->show();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window_->windowTitle() != TMainForm::DesignCaption(); }, 20000));
    }
    void logOnAs(const QString& user, const QString& password) {
        window_->ShowLogonDialog = [this, user, password] {
            ++logonDialogs_;
            return !user.isEmpty() && dm_->Logon({}, "DV1", user, password);
        };
    }

    // The captions of a menu level, separators as "-".
    static QStringList captions(const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    QStringList subMenuOf(qint64 id) const {
        QAction* action = window_->MenuAction(id);
        return action && action->menu() ? captions(action->menu()->actions()) : QStringList{"(none)"};
    }

    ProgramFolder folder_;
    UnitServer unit_;
    MsgBoxRecorder messages_;
    CommandRegistry commands_;
    std::unique_ptr<TTHDMDF> dm_;
    std::unique_ptr<TMainForm> window_;
    int quitRequests_ = 0;
    int logonDialogs_ = 0;
};

TEST_F(MainWindowStartUp, AnAdministratorGetsTheWholeMenuPaneAndShortcuts) {
    addYears({kToday - 1, kToday});
    exec("UPDATE kveth.menud SET iconres = 'KHONG_CO_ANH' WHERE id = 103000");
    startAs("KT", "đúng");
    ASSERT_TRUE(window_->LoggedOn());
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN. SỞ TÀI CHÍNH B. NĂM %1")
                  .arg(kToday));
    // Output folders are made in the program's data folder, none in the program folder.
    EXPECT_TRUE(QFileInfo(folder_.statePath() + "/XML/PDF").isDir());
    EXPECT_TRUE(QFileInfo(folder_.statePath() + "/WORD_EXCEL").isDir());
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/XML"));
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/WORD_EXCEL"));
    // One version, the build's, on the banner and in the caption before the start-up.
    EXPECT_EQ(window_->lbPhanMem->text(),
              "TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN " + GetExeVersion());
    EXPECT_TRUE(GetExeVersion().startsWith(TMainForm::DesignCaption().section(' ', -1) + "."));
    EXPECT_EQ(captions(window_->Bar1->actions()),
              QStringList({"Hệ thống", "Báo cáo tài chính", "Báo cáo quyết toán", "Danh mục", "Báo cáo",
                           "Trợ giúp"}));
    EXPECT_EQ(subMenuOf(100000),
              QStringList({"Vào chương trình", "Ra khỏi chương trình", "-", "Quản lý người sử dụng",
                           "Quản lý nhóm người sử dụng", "Cấu hình quản lý tài khoản",
                           "Cấu hình thời gian đóng phiên (timeout)", "-", "Tham số hệ thống", "Năm làm việc",
                           "-", "Sao lưu dữ liệu", "Phục hồi dữ liệu", "Sao lưu dữ liệu ra đĩa CD/DVD",
                           "Cập nhật cấu trúc dữ liệu", "Kiểm tra phiên bản mới", "-", "Kết thúc làm việc"}));
    EXPECT_EQ(captions(window_->Bar2->actions()),
              QStringList({"Chọn năm làm việc", "Nhận số liệu báo cáo từ đơn vị",
                           "Báo cáo tình hình tài chính (B01/BCTC)",
                           "Thuyết minh báo cáo tài chính (B04/BCTC)", "Báo cáo theo Thông tư 24"}));

    // Items run the command their row names; a command nothing registered yet leaves the item inert.
    EXPECT_EQ(window_->MenuAction(108010)->property("command").toString(), "actChonNamExecute");
    EXPECT_EQ(window_->MenuAction(101000)->property("command").toString(), "htLogonClick");
    EXPECT_FALSE(window_->MenuAction(202010)->property("command").isValid());
    EXPECT_EQ(window_->MenuAction(108010)->objectName(), "mnChonNam");
    // A picture the program does not have: the item shows its caption alone.
    EXPECT_TRUE(window_->MenuAction(103000)->icon().isNull());
    EXPECT_FALSE(window_->MenuAction(104000)->icon().isNull());

    // The pane repeats the sub-menus as groups, all collapsed, with the separators of the menu.
    QTreeWidget* pane = window_->dxNavBar1;
    ASSERT_EQ(pane->topLevelItemCount(), 6);
    EXPECT_EQ(pane->topLevelItem(1)->text(0), "Báo cáo tài chính");
    for (int i = 0; i < pane->topLevelItemCount(); ++i)
        EXPECT_FALSE(pane->topLevelItem(i)->isExpanded());
    EXPECT_EQ(pane->topLevelItem(0)->child(2)->flags(), Qt::NoItemFlags);

    // The search box lists matching commands with their paths.
    EXPECT_TRUE(window_->edTimChucNang->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->edTimChucNang->placeholderText(), "Nhập vào đây để tìm chức năng");
    QTest::keyClicks(window_->edTimChucNang, "nam lam");
    const auto* hits = window_->edTimChucNang->completer()->model();
    ASSERT_EQ(hits->rowCount(), 2);
    EXPECT_EQ(hits->index(0, 0).data().toString(), "Hệ thống › Năm làm việc › Chọn năm làm việc");
    // The list shows every entry whole, wider than the box and right-aligned with it.
    settle();
    const QAbstractItemView* popup = window_->edTimChucNang->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    const QPoint boxRight = window_->edTimChucNang->mapToGlobal(QPoint(window_->edTimChucNang->width(), 0));
    EXPECT_NEAR(popup->geometry().right() + 1, boxRight.x(), 2);
    int widest = 0;
    for (int i = 0; i < hits->rowCount(); ++i)
        widest =
            std::max(widest, popup->fontMetrics().horizontalAdvance(hits->index(i, 0).data().toString()));
    EXPECT_GT(popup->width(), widest);
    EXPECT_GT(popup->width(), window_->edTimChucNang->width());
    EXPECT_LE(popup->width(), window_->width());
    // A search that finds nothing says so, in a line that runs nothing.
    window_->edTimChucNang->clear();
    QTest::keyClicks(window_->edTimChucNang, "xyz");
    ASSERT_EQ(hits->rowCount(), 1);
    EXPECT_EQ(hits->index(0, 0).data().toString(), "Không tìm thấy chức năng nào có \"xyz\"");
    EXPECT_EQ(hits->flags(hits->index(0, 0)), Qt::NoItemFlags);
    EXPECT_TRUE(messages_.requests.empty());
    EXPECT_EQ(quitRequests_, 0);
}

TEST_F(MainWindowStartUp, TheHelpItemsOpenTheirFilesOrSayWhatIsMissing) {
    addYears({kToday});
    startAs("KT", "đúng");
    QStringList opened;
    window_->OpenDocument = [&](const QString& file) { opened << file; };

    window_->MenuAction(601000)->trigger();
    window_->MenuAction(602000)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages_.requests.size(), 1u);
    EXPECT_EQ(messages_.requests[0].text, "File: " + dm_->appPath + "HDSD/TT99.pdf không có!");
    EXPECT_EQ(messages_.requests[0].dialogType, MsgType::Error);
    EXPECT_EQ(messages_.requests[0].caption, "Chú ý");

    ASSERT_TRUE(QDir(dm_->appPath).mkpath("HDSD"));
    writeFile(dm_->appPath + "HDSD/TT99.pdf", "%PDF-1.4");
    writeFile(dm_->appPath + "HDSD/HDSD.DOCX", "PK");
    window_->MenuAction(601000)->trigger();
    window_->MenuAction(602000)->trigger();
    EXPECT_EQ(opened, QStringList({dm_->appPath + "HDSD/HDSD.DOCX", dm_->appPath + "HDSD/TT99.pdf"}));
    EXPECT_EQ(messages_.requests.size(), 1u);
}

TEST_F(MainWindowStartUp, AtTheEndOfTheSessionOpenFormsCloseThroughTheirSaveQuestionThenTheLogOnComesBack) {
    addYears({kToday});
    developerMode(false);
    startAs("NV", "mật");
    ASSERT_TRUE(window_->LoggedOn());
    EXPECT_EQ(window_->SessionLimit(), 0);
    // The limit is set while she works: it holds from the next tick, here long past.
    exec("INSERT INTO kveth.usercfg(ma_dv2, apptimeout) VALUES ('DV1', 30)");
    window_->SetSessionStartEarlier(40);

    auto table = makeCatalogue();
    SampleCatalogueForm editor(table.get());
    auto answers = std::make_unique<MsgBoxRecorder>(MsgResult::Cancel);
    int step = 0;
    int waited = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &editor)
            return;
        if (step == 0) {
            // A change not yet saved, then the tick that ends the session.
            ++step;
            editor.txtTEN_HIEU->setFocus();
            pressKey(editor, Qt::Key_F3);
            editor.txtTEN_HIEU->setFocus();
            editor.txtTEN_HIEU->end(false);
            editor.txtTEN_HIEU->insert(" tỉnh");
            window_->Timer1Timer();
        } else if (step == 2 && ++waited > 200) {
            ADD_FAILURE() << "the editor stayed open";
            editor.reject();
        } else if (step == 1 && answers->requests.size() >= 2) {
            // She keeps the form open: the program waits for the next tick.
            ++step;
            EXPECT_EQ(quitRequests_, 0);
            EXPECT_TRUE(window_->EndingSession());
            answers.reset(); // a recorder restores the one before it when it goes
            answers = std::make_unique<MsgBoxRecorder>(MsgResult::Yes);
            window_->Timer1Timer();
        }
    });
    driver.start(20);
    editor.exec();
    driver.stop();
    settle();

    EXPECT_EQ(window_->SessionLimit(), 30);
    EXPECT_EQ(step, 2);
    // She is logged off and asked to log on again; the program goes on.
    EXPECT_EQ(quitRequests_, 0);
    EXPECT_EQ(logonDialogs_, 2);
    EXPECT_TRUE(window_->LoggedOn());
    EXPECT_FALSE(window_->EndingSession());
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Sở Tài chính tỉnh");
    EXPECT_EQ(table->State(), DataSetState::Browse);
    ASSERT_EQ(answers->requests.size(), 1u);
    EXPECT_EQ(answers->requests[0].text, "Có ghi lại không?");
}

TEST_F(MainWindowStartUp, AnOrdinaryUserSeesTheOpenItemsAndHerGrants) {
    addYears({kToday});
    exec("INSERT INTO kveth.umenu(ma_dv2, username, id, pid) VALUES ('DV1', 'NV', 202010, 202000), "
         "('DV1', 'NV', 401000, 400000), ('DV2', 'NV', 109000, 100000)");
    exec("INSERT INTO kveth.usercfg(ma_dv2, apptimeout) VALUES ('DV1', 45)");
    startAs("NV", "mật");
    ASSERT_TRUE(window_->LoggedOn());
    // A menu with nothing in it for her is neither in the bar nor in the pane.
    EXPECT_EQ(captions(window_->Bar1->actions()),
              QStringList({"Hệ thống", "Báo cáo tài chính", "Danh mục", "Trợ giúp"}));
    EXPECT_EQ(window_->MenuAction(300000), nullptr);
    QStringList groups;
    for (int i = 0; i < window_->dxNavBar1->topLevelItemCount(); ++i)
        groups << window_->dxNavBar1->topLevelItem(i)->text(0);
    EXPECT_EQ(groups, QStringList({"Hệ thống", "Báo cáo tài chính", "Danh mục", "Trợ giúp"}));
    // The working year and the update check need a right like the other commands.
    EXPECT_EQ(subMenuOf(100000),
              QStringList({"Vào chương trình", "Ra khỏi chương trình", "-", "Kết thúc làm việc"}));
    EXPECT_EQ(window_->MenuAction(108000), nullptr);
    EXPECT_EQ(window_->MenuAction(113000), nullptr);
    // Her item's sub-menu comes along with it, without its other items.
    EXPECT_EQ(subMenuOf(200000), QStringList({"Báo cáo tài chính đơn vị"}));
    EXPECT_EQ(subMenuOf(202000), QStringList({"Báo cáo tình hình tài chính (B01/BCTC)"}));
    EXPECT_EQ(subMenuOf(400000), QStringList({"Danh mục đơn vị"}));
    EXPECT_EQ(captions(window_->Bar2->actions()), QStringList({"Báo cáo tình hình tài chính (B01/BCTC)"}));
    EXPECT_EQ(window_->SessionLimit(), 45);
}

TEST_F(MainWindowStartUp, WorkingYearIsTodaysWhenHeldElseTheNewest) {
    addYears({kToday - 3, kToday - 1});
    startAs("KT", "đúng");
    EXPECT_EQ(dm_->M_Nam, kToday - 1);
    EXPECT_EQ(dm_->qdDMDV.ParamByName("PNAM").value.toText(), std::to_string(kToday - 1));
    EXPECT_EQ(dm_->qSysvar.ParamByName("PNAM").value.toText(), std::to_string(kToday - 1));
    EXPECT_TRUE(dm_->qSysvar.Active());

    addYears({kToday});
    startAs("KT", "đúng");
    EXPECT_EQ(dm_->M_Nam, kToday);
}

TEST_F(MainWindowStartUp, AUnitWithoutYearsIsOfferedItsFirstAndRunsWithToday) {
    QString caption;
    int preset = 0;
    whenDialogShows<TChonNamForm>([&](TChonNamForm& form) {
        caption = form.windowTitle();
        preset = form.spnNam->value();
        form.spnNam->setValue(kToday - 2);
        form.btChapNhan->click();
    });
    startAs("KT", "đúng");
    EXPECT_EQ(caption, "Tạo năm làm việc");
    EXPECT_EQ(preset, kToday);
    EXPECT_EQ(dm_->M_Nam, kToday);
    EXPECT_TRUE(messages_.requests.empty());

    // The created year exists now: the next start runs with it (the newest the unit holds) without asking.
    bool asked = false;
    QTimer* watch = whenDialogShows<TChonNamForm>([&](TChonNamForm& form) {
        asked = true;
        form.btHuyBo->click();
    });
    startAs("KT", "đúng");
    if (!asked)
        delete watch;
    EXPECT_FALSE(asked);
    EXPECT_EQ(dm_->M_Nam, kToday - 2);
    EXPECT_TRUE(window_->LoggedOn());
}

TEST_F(MainWindowStartUp, ChoosingAndCreatingYears) {
    addYears({kToday - 1, kToday});
    startAs("KT", "đúng");

    QStringList listed;
    whenDialogShows<TChonNam3Form>([&](TChonNam3Form& form) {
        for (int i = 0; i < form.cxLookupComboBox1->count(); ++i)
            listed << form.cxLookupComboBox1->itemText(i);
        EXPECT_EQ(form.cxLookupComboBox1->currentText(), QString::number(kToday));
        form.cxLookupComboBox1->setCurrentIndex(0);
        form.btChapNhan->click();
    });
    window_->MenuAction(108010)->trigger();
    EXPECT_EQ(listed, QStringList({QString::number(kToday - 1), QString::number(kToday)}));
    EXPECT_EQ(dm_->M_Nam, kToday - 1);
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("SỞ TÀI CHÍNH B. NĂM %1").arg(kToday - 1)));
    EXPECT_EQ(dm_->qdDMKHOI.ParamByName("PNAM").value.toText(), std::to_string(kToday - 1));

    // Cancel keeps the year and still sends it to every shared query.
    dm_->qdDMKHOI.ParamByName("PNAM").setValue(1);
    whenDialogShows<TChonNam3Form>([](TChonNam3Form& form) { form.btHuyBo->click(); });
    window_->actChonNamExecute();
    EXPECT_EQ(dm_->M_Nam, kToday - 1);
    EXPECT_EQ(dm_->qdDMKHOI.ParamByName("PNAM").value.toText(), std::to_string(kToday - 1));

    // A new year: preset with the year after the working one, created on the server, the working year stays.
    int preset = 0;
    whenDialogShows<TChonNamForm>([&](TChonNamForm& form) {
        preset = form.spnNam->value();
        form.spnNam->setValue(kToday + 1);
        form.btChapNhan->click();
    });
    window_->MenuAction(108020)->trigger();
    EXPECT_EQ(preset, kToday);
    EXPECT_EQ(rowsOfYear(kToday + 1), 1);
    EXPECT_EQ(dm_->M_Nam, kToday - 1);
    ASSERT_EQ(messages_.requests.size(), 1u);
    EXPECT_EQ(messages_.requests[0].text, "Đã thực hiện xong!");
    EXPECT_EQ(messages_.requests[0].dialogType, MsgType::Information);
}

TEST_F(MainWindowStartUp, LogOutEmptiesTheMenuAndLogOnRebuildsItForTheNewUser) {
    addYears({kToday - 1});
    startAs("KT", "đúng");
    const QString caption = window_->windowTitle();
    window_->MenuAction(102000)->trigger();
    EXPECT_FALSE(window_->LoggedOn());
    EXPECT_TRUE(window_->Bar1->actions().isEmpty());
    EXPECT_TRUE(window_->Bar2->actions().isEmpty());
    EXPECT_EQ(window_->dxNavBar1->topLevelItemCount(), 0);
    EXPECT_FALSE(window_->edTimChucNang->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->dxBar1Bar1->actions().size(), 3);

    logOnAs("NV", "mật");
    window_->htLogonClick();
    EXPECT_TRUE(window_->LoggedOn());
    EXPECT_EQ(window_->MenuAction(103000), nullptr);
    EXPECT_NE(window_->MenuAction(114000), nullptr);
    EXPECT_EQ(dm_->M_Nam, kToday - 1);
    EXPECT_EQ(window_->windowTitle(), caption);

    // A log-on given up from "Vào chương trình" leaves the program running without a menu.
    logOnAs({}, {});
    window_->htLogonClick();
    EXPECT_FALSE(window_->LoggedOn());
    EXPECT_TRUE(window_->Bar1->actions().isEmpty());
    EXPECT_EQ(quitRequests_, 0);
}

TEST_F(MainWindowStartUp, GivingUpTheFirstLogOnEndsTheProgram) {
    startAs({}, {});
    EXPECT_FALSE(window_->LoggedOn());
    EXPECT_EQ(quitRequests_, 1);
    EXPECT_TRUE(window_->Bar1->actions().isEmpty());
}

TEST_F(MainWindowStartUp, ADuePasswordIsChangedBeforeAnythingElse) {
    addYears({kToday});
    exec("INSERT INTO kveth.usercfg(ma_dv2, thoi_gianmk) VALUES ('DV1', 30)");
    exec("UPDATE kveth.users SET ngay_doimk = now() - interval '31 days' WHERE username = 'NV'");
    // Without a way to change it the user cannot work: told so, and the first log-on ends the program.
    startAs("NV", "mật");
    EXPECT_FALSE(window_->LoggedOn());
    EXPECT_EQ(quitRequests_, 1);
    ASSERT_EQ(messages_.requests.size(), 1u);
    EXPECT_EQ(messages_.requests[0].text, "Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");

    int changes = 0;
    commands_.Register(CommandRegistry::kChangeOwnPasswordCommand, [&](const CommandContext&) {
        ++changes;
        UserAdminClient(dm_->CnnPool).changeOwnPassword("mật mới 1");
        dm_->M_MustChangePassword = false;
    });
    startAs("NV", "mật");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(window_->LoggedOn());
    EXPECT_NE(window_->MenuAction(114000), nullptr);
}

TEST_F(MainWindowStartUp, AnUnreachableUpdateBaseIsLoggedAndTheProgramGoesOn) {
    developerMode(false);
    InstallationSettings(folder_.path().toStdString() + "/zared4.conf")
        .setValue(InstallationSettings::kUpdateBase, "127.0.0.1:" + std::to_string(LocalCluster::freePort()));
    addYears({kToday});
    startAs("KT", "đúng");
    EXPECT_TRUE(window_->LoggedOn());
    EXPECT_TRUE(messages_.requests.empty());
    EXPECT_GE(folder_.logLinesStartingWith("Không kết nối được"), 1)
        << folder_.logLines().back().toStdString();
}

} // namespace
