/*
 * Takes the client's data module through its settings, its log-on and its queries, in three
 * surroundings: the module alone, a LAN application server on a test database, and a single
 * machine with a private database cluster. Settings must be in the folder before the module is
 * constructed, and port or local paths must be set on it before Logon, which connects and fills
 * the session. Messages are collected by a recorder instead of being answered by a user, and log
 * lines serve as a second witness of what happened. The fixtures supply the folder, the server and
 * a dataModule helper.
 */
#include "adminbootstrap.h"
#include "inprocessserver.h"
#include "pgconnection.h"
#include "sessiontestsupport.h"
#include "statementcatalogue.h"
#include "tthdmdf.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

TEST(TTHDMDF, ClientSettingsDecideTheLanServerOrEndTheProgram) {
    const QString wrongServer = "Thông tin về máy chủ sai, bạn phải lấy lại thông tin máy chủ từ SERVER";
    struct Case {
        const char* name;
        // Without a value no file is written at all, which is a different case from a file that
        // lacks the address.
        std::optional<QByteArray> clientSettings;
        bool runInLan;
        QString address;
        QString message; // empty: the program goes on
        bool openToOthers = false;
    };
    // The presence of the address key alone selects the LAN; the address is judged afterwards. So
    // an empty or blank address still counts as LAN, but ends the program instead of falling back
    // to the single machine. A blank address is kept untrimmed. A file that others may read is not
    // used: its address stays empty and the LAN flag false.
    const std::vector<Case> cases = {
        {"no client settings", std::nullopt, false, "", ""},
        {"a LAN server", QByteArray("server.address=192.168.1.20\n"), true, "192.168.1.20", ""},
        {"the later line wins", QByteArray("server.address=10.0.0.1\nserver.address=10.0.0.2\n"), true,
         "10.0.0.2", ""},
        {"other settings only", QByteArray("log.keep.days=30\n"), false, "", ""},
        {"only the key", QByteArray("server.address=\n"), true, "", wrongServer},
        {"blanks only", QByteArray("server.address=   \n"), true, "   ", wrongServer},
        {"a file others may read", QByteArray("server.address=10.0.0.1\n"), false, "", "chmod 600", true},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps settings of the previous one from leaking in.
        ProgramFolder folder;
        if (c.clientSettings)
            folder.writeClientSettings(*c.clientSettings);
        // Comes after the write, because the file must exist before its permissions can change.
        if (c.openToOthers)
            QFile::setPermissions(folder.path() + "/zared4/client.conf",
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // Must stand before the module: the constructor itself reads the settings and reports what
        // is wrong with them.
        MsgBoxRecorder messages;
        TTHDMDF dm(folder.path());
        EXPECT_EQ(dm.M_RunInLan, c.runInLan) << c.name;
        EXPECT_EQ(dm.M_IpLan, c.address) << c.name;
        EXPECT_EQ(dm.M_PortLan, c.runInLan ? 6262 : 0) << c.name;
        // The constructor only raises a flag and returns; ending the program is left to the
        // caller.
        EXPECT_EQ(dm.QuitRequested(), !c.message.isEmpty()) << c.name;
        // An assertion that stops the test, since the first message is indexed right below.
        ASSERT_EQ(messages.requests.size(), c.message.isEmpty() ? 0u : 1u) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(messages.requests[0].text.contains(c.message))
                << messages.requests[0].text.toStdString();
            EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
            EXPECT_EQ(messages.requests[0].caption, "Chú ý");
        }
        EXPECT_EQ(dm.M_Nam, QDate::currentDate().year());
        // Only the single machine has a database of its own to back up or restore.
        EXPECT_EQ(dm.SERVLOCAL, !c.runInLan) << c.name;
        EXPECT_TRUE(dm.appPath.endsWith('/'));
        // Constructing a module makes it the one that THDMDF() returns.
        EXPECT_EQ(&THDMDF(), &dm);
    }
}

TEST(TTHDMDF, EverySharedQueryIsKnownToTheServerAndWritesASchemaQualifiedTable) {
    ProgramFolder folder;
    TTHDMDF dm(folder.path());
    const auto& catalogue = StatementCatalogue::instance();
    // A shared query carries both a statement name and its text. Both must agree with the server's
    // catalogue, so changing the SQL on one side only fails here.
    for (const TWzClientQuery* q : dm.Queries()) {
        ASSERT_NE(catalogue.find(q->Statement()), nullptr) << q->SQL();
        EXPECT_EQ(catalogue.text(q->Statement()), q->SQL());
        EXPECT_EQ(q->Connection(), &dm.CnnPool) << q->SQL();
        // A query without a table name has nothing to qualify and is passed over.
        if (!q->TableName().empty()) {
            EXPECT_NE(q->TableName().find('.'), std::string::npos) << q->TableName();
        }
    }
    for (const char* table : {"kveth.sysvar", "kveth.dmdv", "kveth.dmmucchi", "kveth.dmnkpk"}) {
        ASSERT_NE(catalogue.resolvableTable(table), nullptr) << table;
        EXPECT_FALSE(catalogue.resolvableTable(table)->adminOnly) << table;
    }
    // The same table name exists in two schemas with different rights: kveth.dmdv above is open to
    // ordinary users, this one only to administrators. That is why a table name without its schema
    // would not do.
    ASSERT_NE(catalogue.resolvableTable("public.dmdv"), nullptr);
    EXPECT_TRUE(catalogue.resolvableTable("public.dmdv")->adminOnly);
    // These have no entry at all, which is stricter than being marked for administrators.
    for (const char* table : {"kveth.users", "kveth.umenu", "kveth.usercfg", "kveth.menud"})
        EXPECT_EQ(catalogue.resolvableTable(table), nullptr) << table;
}

TEST(TTHDMDF, TheOtherUpdateBaseDiffersAndEqualEntriesDoNotLoop) {
    ProgramFolder folder;
    folder.setSetting(InstallationSettings::kUpdateBase, "a.example, b.example");
    folder.setSetting(InstallationSettings::kInternetServers, " 203.0.113.5 , 203.0.113.6");
    {
        // Lives in a block of its own, so it is gone before the settings change and the next
        // module is built.
        TTHDMDF dm(folder.path());
        EXPECT_EQ(dm.FirstInternetServer(), "203.0.113.5");
        // The first pick is random, so several rounds are run; in each of them the second pick has
        // to differ from the first.
        for (int i = 0; i < 10; ++i) {
            const QString first = dm.GetRandomHttp(true);
            EXPECT_TRUE(first == "http://a.example:82/UPDATE/" || first == "http://b.example:82/UPDATE/");
            const QString other = dm.GetRandomHttp(false);
            EXPECT_NE(other, first);
            // The module remembers its latest pick here.
            EXPECT_EQ(dm.M_Http, other);
        }
    }
    folder.setSetting(InstallationSettings::kUpdateBase, "a.example,a.example");
    folder.setSetting(InstallationSettings::kInternetServers, "");
    TTHDMDF dm(folder.path());
    EXPECT_EQ(dm.FirstInternetServer(), "");
    // Both entries are equal, so no other base can be found. The next call must come back with the
    // same one; a search for a different entry would hang the test.
    dm.GetRandomHttp(true);
    EXPECT_EQ(dm.GetRandomHttp(false), "http://a.example:82/UPDATE/");
}

// A data module against an application server on the test database, reached as a LAN server.
class DataModuleOnServer : public ::testing::Test {
protected:
    // Only the rows are prepared here. The server is not started, so that a test can first choose
    // its port or key, or add rows of its own.
    void SetUp() override {
        PgConnection admin(unit_.db.superuserConninfo());
        const std::string year = std::to_string(QDate::currentDate().year());
        // The rows are chosen for the lookups below: two numbers whose names differ in the last
        // letter, a text where a number will be asked for, and a signer of 1999 that must never
        // show up in the current year.
        admin.exec("INSERT INTO kveth.sysvar(ma_dv2, nam, varname, vartype, varvalue) VALUES "
                   "('DV1', $1, 'LOAIDVX', 'I', '3'), ('DV1', $1, 'LOAIDVY', 'I', '9'), "
                   "('DV1', $1, 'MACHUONG', 'S', 'A1'), ('DV1', $1, 'NGUOIKY', 'S', 'Trần Thị Ký'), "
                   "('DV1', 1999, 'NGUOIKY', 'S', 'năm khác')",
                   {year});
        // Item 6001 names 6000 as its parent in ma_hieu1; the query later joins the parent's name
        // from it.
        admin.exec("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1) VALUES "
                   "('DV1', $1, '6000', 'Tiền lương', NULL), ('DV1', $1, '6001', 'Lương ngạch bậc', '6000')",
                   {year});
        folder_.useLanServer();
    }

    std::unique_ptr<TTHDMDF> dataModule(int port) {
        auto dm = std::make_unique<TTHDMDF>(folder_.path());
        // With LAN settings the constructor sets port 6262, while the test server listens
        // elsewhere, so the port is replaced before anyone logs on.
        dm->M_PortLan = port;
        return dm;
    }

    ProgramFolder folder_;
    UnitServer unit_;
};

TEST_F(DataModuleOnServer, LogOnFillsTheSessionOnlyWhenTheServerAgrees) {
    unit_.start();
    auto dm = dataModule(unit_.port());
    MsgBoxRecorder messages;
    // Three separate refusals: a wrong password, an unknown unit, and a user name in the wrong
    // case, since "kt" is not "KT".
    EXPECT_FALSE(dm->Logon("", "DV1", "KT", "sai"));
    EXPECT_FALSE(dm->Logon("", "DV9", "KT", "đúng"));
    EXPECT_FALSE(dm->Logon("", "DV1", "kt", "đúng"));
    EXPECT_EQ(messageTexts(messages), (std::vector<QString>{"Mật khẩu không đúng", "Đơn vị DV9 không có",
                                                            "Người sử  dụng kt không có"}));
    for (const auto& r : messages.requests) {
        EXPECT_EQ(r.dialogType, MsgType::Error);
        EXPECT_EQ(r.caption, "Chú ý");
    }
    // A refused log-on must leave no trace of the attempted unit or user in the session.
    EXPECT_TRUE(dm->M_MA_DV2.isEmpty());
    EXPECT_TRUE(dm->M_UserName.isEmpty());

    ASSERT_TRUE(dm->Logon("", "DV1", "KT", "đúng"));
    // Still the three earlier messages: success says nothing.
    EXPECT_EQ(messages.requests.size(), 3u);
    EXPECT_EQ(dm->M_MA_DV2, "DV1");
    EXPECT_EQ(dm->M_UserName, "KT");
    EXPECT_EQ(dm->M_HO_TEN, "Nguyễn Văn Kế");
    EXPECT_FALSE(dm->M_UserAdmin);
    EXPECT_TRUE(dm->M_UserDev);
    EXPECT_GT(dm->M_UserID, 0);
    EXPECT_EQ(dm->M_TEN1, "");
    EXPECT_EQ(dm->M_TEN2, "SỞ TÀI CHÍNH B");
    EXPECT_TRUE(dm->qSysvar.Active());
    EXPECT_FALSE(dm->M_MustChangePassword);
    EXPECT_FALSE(dm->SERVLOCAL);
    // Every log-on connects anew.
    EXPECT_EQ(folder_.logLinesStartingWith("Connect server:127.0.0.1:" + QString::number(unit_.port())), 4);
    // Four connections but one opening: the refused attempts never get as far as the system
    // variables.
    EXPECT_EQ(folder_.logLinesStartingWith("Open qSysvar"), 1);

    // The client never sees a password hash, not even through "select *".
    dm->qUserInfo.ParamByName("PMA_DV2").setValue("DV1");
    dm->qUserInfo.ParamByName("PUSERNAME").setValue("KT");
    dm->qUserInfo.Fetch();
    ASSERT_EQ(dm->qUserInfo.RecordCount(), 1);
    // The result of -1 means that the column is missing from the answer, not merely empty.
    for (const char* secret : {"hmd5", "pwhash", "userpass"})
        EXPECT_EQ(dm->qUserInfo.FindField(secret), -1) << secret;
}

// The administrator is told which file holds the key that the server does not share.
TEST_F(DataModuleOnServer, AWrongKeyNamesTheFileItWasReadFrom) {
    unit_.start(0, "khóa khác của máy chủ");
    const QString settingsFile = folder_.path() + "/zared4.conf";
    const QString clientFile = folder_.path() + "/zared4/client.conf";
    // Each case names the file that the message must mention and the one it must not.
    struct Case {
        QByteArray clientSettings;
        QString named;
        QString notNamed;
    };
    // The client file wins when it carries a passphrase. In the first case it holds only the
    // address, so the key came from the general settings file; in the second the key is its own.
    for (const auto& c : std::vector<Case>{
             {"server.address=127.0.0.1\n", settingsFile, clientFile},
             {"server.address=127.0.0.1\nwire.passphrase=khóa của máy trạm\n", clientFile, settingsFile},
         }) {
        folder_.writeClientSettings(c.clientSettings);
        auto dm = dataModule(unit_.port());
        MsgBoxRecorder messages;
        // The password is right, so nothing but the key can cause the refusal.
        EXPECT_FALSE(dm->Logon("", "DV1", "KT", "đúng"));
        ASSERT_EQ(messages.requests.size(), 1u);
        const QString& text = messages.requests[0].text;
        EXPECT_TRUE(text.contains("khóa kết nối không khớp")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.named + ".")) << text.toStdString();
        EXPECT_FALSE(text.contains(c.notNamed)) << text.toStdString();
    }
}

TEST_F(DataModuleOnServer, AnExpiredPasswordLogsOnButLeavesTheRestClosedUntilItIsChanged) {
    PgConnection admin(unit_.db.superuserConninfo());
    // The limit is 30 days and the password is made 31 days old, so it is just past its term.
    admin.exec("INSERT INTO kveth.usercfg(ma_dv2, thoi_gianmk) VALUES ('DV1', 30)");
    admin.exec("UPDATE kveth.users SET ngay_doimk = now() - interval '31 days' WHERE username = 'KT'");
    unit_.start();
    auto dm = dataModule(unit_.port());
    MsgBoxRecorder messages;
    // An expired password is not a refusal: Logon returns true without a message, and the caller
    // has to look at M_MustChangePassword before going on.
    ASSERT_TRUE(dm->Logon("", "DV1", "KT", "đúng"));
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_TRUE(dm->M_MustChangePassword);
    EXPECT_EQ(dm->M_UserName, "KT");
    // A normal log-on opens this query; here it stays closed until the password is changed.
    EXPECT_FALSE(dm->qSysvar.Active());
}

TEST_F(DataModuleOnServer, SystemVariablesSequenceNumbersAndCatalogueQueries) {
    unit_.start();
    auto dm = dataModule(unit_.port());
    MsgBoxRecorder messages;
    ASSERT_TRUE(dm->Logon("", "DV1", "KT", "đúng"));

    struct TextCase {
        const char* name;
        QString expected;
    };
    // Text lookups want the whole name in the exact case, so "nguoiky" and the shortened "NGUOI"
    // find nothing.
    for (const auto& c :
         std::vector<TextCase>{{"NGUOIKY", "Trần Thị Ký"}, {"nguoiky", ""}, {"NGUOI", ""}, {"KHONGCO", ""}}) {
        // Starts with an old value to show that a failed lookup empties the variable instead of
        // leaving it alone.
        QString value = "cũ";
        dm->GetSysvar(c.name, value);
        EXPECT_EQ(value, c.expected) << c.name;
    }
    struct NumberCase {
        const char* name;
        int expected;
    };
    // Unlike texts, numbers are found by the beginning of a name: LOAIDV is not stored, yet gives
    // 3 from LOAIDVX, not 9 from LOAIDVY. A text value such as A1 and a missing name both give 0,
    // replacing the -1 set before the call.
    for (const auto& c : std::vector<NumberCase>{
             {"LOAIDVX", 3}, {"LOAIDV", 3}, {"LOAIDVY", 9}, {"MACHUONG", 0}, {"KHONGCO", 0}}) {
        int value = -1;
        dm->GetSysvar(c.name, value);
        EXPECT_EQ(value, c.expected) << c.name;
    }
    // A closed qSysvar is opened for the session's unit and year.
    dm->qSysvar.Close();
    QString signer;
    dm->GetSysvar("NGUOIKY", signer);
    EXPECT_EQ(signer, "Trần Thị Ký");

    // Only the step of one is checked, so the test does not depend on where the sequence starts.
    const auto first = dm->GetID("G_ID");
    EXPECT_EQ(dm->GetID("G_ID"), first + 1);

    // Gives the queries their parameters, so it comes before Fetch.
    dm->SetQueryParams();
    dm->qdDMMUCCHI.Fetch();
    ASSERT_EQ(dm->qdDMMUCCHI.RecordCount(), 2);
    // The last row is item 6001, whose joined name is that of its parent 6000.
    dm->qdDMMUCCHI.Last();
    EXPECT_EQ(dm->qdDMMUCCHI.FieldByName("TEN_HIEU1").asText(), "Tiền lương");
    // Puts the cursor on record 1, so that the RecNo check further down shows that SetFldFlag does
    // not move it.
    dm->qdDMMUCCHI.First();
    dm->SetFldFlag(dm->qdDMMUCCHI);
    // The parent's name belongs to another row, so it is the only field locked against editing.
    for (const auto& field : dm->qdDMMUCCHI.FieldDefs())
        EXPECT_EQ(field.readOnly, field.nameIs("ten_hieu1")) << field.name;
    const auto& defs = dm->qdDMMUCCHI.FieldDefs();
    const auto& code = defs[static_cast<std::size_t>(dm->qdDMMUCCHI.FieldIndex("MA_HIEU"))];
    const auto& name = defs[static_cast<std::size_t>(dm->qdDMMUCCHI.FieldIndex("TEN_HIEU"))];
    const auto& unit = defs[static_cast<std::size_t>(dm->qdDMMUCCHI.FieldIndex("MA_DV2"))];
    EXPECT_EQ(code.displayLabel, "Mục, tiểu mục");
    EXPECT_EQ(name.displayLabel, "Tên mục, tiểu mục");
    EXPECT_EQ(name.displayWidth, 80);
    EXPECT_FALSE(unit.visible);
    EXPECT_EQ(dm->qdDMMUCCHI.RecNo(), 1);

    // Editing the joined parent name changes nothing in the table.
    dm->qdDMMUCCHI.Last();
    dm->qdDMMUCCHI.Edit();
    // SetFldFlag made this field read-only for users, but assigning it from code raises no error,
    // and the update below still succeeds.
    dm->qdDMMUCCHI.FieldByName("TEN_HIEU1").setValue("khác");
    dm->qdDMMUCCHI.FieldByName("TEN_HIEU").setValue("Lương theo ngạch, bậc");
    dm->qdDMMUCCHI.Post();
    EXPECT_TRUE(dm->ApplyUpdates(dm->qdDMMUCCHI));
    // Reads the rows from the server again; without this the checks would only see the local
    // edits. The real name has changed, while the joined one is back to its stored value.
    dm->qdDMMUCCHI.Fetch();
    dm->qdDMMUCCHI.Last();
    EXPECT_EQ(dm->qdDMMUCCHI.FieldByName("TEN_HIEU").asText(), "Lương theo ngạch, bậc");
    EXPECT_EQ(dm->qdDMMUCCHI.FieldByName("TEN_HIEU1").asText(), "Tiền lương");
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(DataModuleOnServer, ARefusedSystemVariableWriteIsShownAndStaysPending) {
    unit_.start();
    auto dm = dataModule(unit_.port());
    MsgBoxRecorder messages;
    ASSERT_TRUE(dm->Logon("", "DV1", "KT", "đúng"));
    dm->OpenSYSVAR();
    // Unit, year and name repeat a row from SetUp. Post keeps the new row locally and succeeds;
    // the duplicate is noticed only when ApplyUpdates sends it to the server.
    dm->qdSysvar.Append();
    dm->qdSysvar.FieldByName("MA_DV2").setValue("DV1");
    dm->qdSysvar.FieldByName("NAM").setValue(dm->M_Nam);
    dm->qdSysvar.FieldByName("VARNAME").setValue("NGUOIKY"); // already there
    dm->qdSysvar.Post();
    EXPECT_FALSE(dm->ApplyUpdates(dm->qdSysvar));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi ghi:")) << messages.requests[0].text.toStdString();
    // The text must be longer than its prefix, so that the user also reads a reason.
    EXPECT_GT(messages.requests[0].text.size(), QString("Lỗi ghi:").size());
    // The row is not thrown away after the refusal, so it can be corrected and sent again.
    EXPECT_TRUE(dm->qdSysvar.UpdatesPending());
}

TEST_F(DataModuleOnServer, AnUnreachableServerIsReportedOnceAndASecondAttemptWorks) {
    // Nothing listens on this port yet; the server is started on the same one later.
    const int port = LocalCluster::freePort();
    auto dm = dataModule(port);
    MsgBoxRecorder messages;
    EXPECT_FALSE(dm->Logon("", "DV1", "KT", "đúng"));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi kết nối đến máy chủ"))
        << messages.requests[0].text.toStdString();
    EXPECT_EQ(folder_.logLinesStartingWith("Lỗi 127.0.0.1"), 1);
    EXPECT_TRUE(dm->M_MA_DV2.isEmpty());

    // The same module is used again on purpose: a failed connection must not leave it unable to
    // connect once the server is there.
    unit_.start(static_cast<std::uint16_t>(port));
    EXPECT_TRUE(dm->Logon("", "DV1", "KT", "đúng"));
    EXPECT_EQ(messages.requests.size(), 1u);
}

TEST_F(DataModuleOnServer, AServerWithAnotherKeyIsRefusedUntilTheClientSettingsBringItsKey) {
    unit_.start(0, "khóa-khác");
    MsgBoxRecorder messages;
    // The module is a temporary and ends with this statement. The one further down is new and
    // therefore reads the client settings written in between.
    EXPECT_FALSE(dataModule(unit_.port())->Logon("", "DV1", "KT", "đúng"));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi kết nối đến máy chủ"));

    // The office's key, handed out with its address, wins over the account's own.
    folder_.writeClientSettings("server.address=127.0.0.1\nwire.passphrase=khóa-khác\n");
    EXPECT_TRUE(dataModule(unit_.port())->Logon("", "DV1", "KT", "đúng"));
    EXPECT_EQ(messages.requests.size(), 1u);
}

// The single-machine default in a folder of its own: private cluster, database, first administrator,
// in-process server, log-on.
class SingleMachineStart : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char root[] = "/tmp/zared4-session-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        root_ = root;
        // Data, sockets and the server's own socket all lie under the temporary root, so the test
        // meets no other cluster and one removal clears everything.
        local_.cluster.dataDir = root_ + "/pgdata";
        local_.cluster.socketDir = root_ + "/run";
        local_.cluster.port = LocalCluster::freePort();
        local_.cluster.durable = false;
        local_.serverSocket = root_ + "/wire/appserver.sock";
    }
    void TearDown() override {
        // The environment belongs to the whole test process, so a password left there would reach
        // the tests that follow.
        qunsetenv(AdminBootstrap::kPasswordVariable);
        // The cluster is stopped before its folder is removed; a running database would still be
        // using the files.
        LocalCluster(local_.cluster).stop();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::unique_ptr<TTHDMDF> dataModule() {
        auto dm = std::make_unique<TTHDMDF>(folder_.path());
        // Has to be set before the first call that looks for or starts the cluster, or the module
        // would work with its default paths.
        dm->Local = local_;
        return dm;
    }

    ProgramFolder folder_;
    std::string root_;
    TTHDMDF::LocalSetup local_;
};

TEST_F(SingleMachineStart, ANewDatabaseWantsItsAdministratorFirstThenLogsOnWithHisPassword) {
    MsgBoxRecorder messages;
    {
        // Each block plays one run of the program: leaving it destroys the module, while the
        // cluster's files remain for the next run.
        auto dm = dataModule();
        EXPECT_TRUE(dm->SingleMachineDefault());
        EXPECT_FALSE(dm->LocalDatabaseExists());
        // Due is already true before any log-on, as there is no database. Pending, checked below,
        // becomes true once a log-on has found nobody to check.
        EXPECT_TRUE(dm->FirstStartDue());
        // Too short for the demo unit's policy: said at once, before any database is made.
        EXPECT_EQ(dm->CreateFirstAdministrator("ngắn  "), "Mật khẩu phải dài ít nhất 8 ký tự");
        EXPECT_FALSE(dm->LocalDatabaseExists());
        // Whatever was typed, nobody can be checked yet: no message, the caller asks for the password.
        EXPECT_FALSE(dm->Logon("", "DEMO", "ADMIN", "gõ trước"));
        EXPECT_TRUE(dm->FirstStartPending());
        EXPECT_TRUE(messages.requests.empty());
        // The refused log-on has nevertheless created the database, which is why the next run
        // finds one without an administrator.
        EXPECT_TRUE(dm->LocalDatabaseExists());
    }
    {
        // The program was left at the administrator's password: the next start asks it first again.
        auto dm = dataModule();
        EXPECT_TRUE(dm->FirstStartDue());
        EXPECT_FALSE(dm->Logon("", "DEMO", "ADMIN", "gõ trước"));
        EXPECT_TRUE(dm->FirstStartPending());
        // The in-process server is already up while the administrator is still missing.
        ASSERT_NE(dm->LocalServer(), nullptr);
        EXPECT_TRUE(dm->LocalServer()->isRunning());

        // The demo unit's policy holds for the first password too.
        EXPECT_EQ(dm->CreateFirstAdministrator("ngắn"), "Mật khẩu phải dài ít nhất 8 ký tự");
        // An empty answer means success. The blanks around the password are dropped before it is
        // stored, as the log-on below succeeds without them.
        EXPECT_EQ(dm->CreateFirstAdministrator("  Mật khẩu đầu tiên "), "");
        EXPECT_FALSE(dm->FirstStartPending());
        EXPECT_FALSE(dm->FirstStartDue());
        EXPECT_EQ(folder_.logLinesStartingWith("Đã tạo người quản trị ADMIN của đơn vị DEMO"), 1);

        // The same attempt as before now gets an ordinary wrong-password message, because there is
        // an administrator to check against.
        EXPECT_FALSE(dm->Logon("", "DEMO", "ADMIN", "gõ trước"));
        EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Mật khẩu không đúng"});
        ASSERT_TRUE(dm->Logon("", "DEMO", "ADMIN", "Mật khẩu đầu tiên"));
        EXPECT_EQ(dm->M_MA_DV2, "DEMO");
        EXPECT_EQ(dm->M_UserName, "ADMIN");
        EXPECT_TRUE(dm->M_UserAdmin);
        EXPECT_EQ(dm->M_TEN1, "ỦY BAN NHÂN DÂN TỈNH MẪU");
        EXPECT_EQ(dm->M_TEN2, "SỞ GIÁO DỤC VÀ ĐÀO TẠO TỈNH MẪU");
        // On a single machine the host is the path of a socket, not a network address.
        EXPECT_EQ(dm->CnnPool.endpoint().host, local_.serverSocket);
        EXPECT_GE(folder_.logLinesStartingWith("Khởi động cơ sở dữ liệu PostgreSQL..."), 1);
        // A second creation finds the administrator there.
        EXPECT_TRUE(
            dm->CreateFirstAdministrator("Mật khẩu khác nữa").contains("Chương trình đã có người quản trị"));
    }
    // The module is gone but its cluster still runs, so the stored row can be read directly, past
    // the application server.
    LocalCluster cluster(local_.cluster);
    PgConnection superuser(cluster.conninfo(local_.database));
    auto row = superuser.exec("SELECT useradmin, hmd5 IS NULL, pwhash LIKE '$argon2id$%' FROM kveth.users");
    // Exactly one user also shows that the refused second creation added nobody.
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.value(0, 0), "1");
    EXPECT_EQ(row.value(0, 1), "t");
    EXPECT_EQ(row.value(0, 2), "t");

    // A later start finds the database and the administrator.
    auto dm = dataModule();
    EXPECT_TRUE(dm->LocalDatabaseExists());
    EXPECT_TRUE(dm->Logon("", "DEMO", "ADMIN", "Mật khẩu đầu tiên"));
    EXPECT_FALSE(dm->FirstStartPending());
}
