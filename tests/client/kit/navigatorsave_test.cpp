/*
 * Saves rows from a form and from a dialog through a client query and an in-process server into a
 * test database, then reads them back over a separate connection. SetUp seeds the database, starts
 * the server, logs on, fetches the blocks and shows the form, in that order, since each step needs
 * the one before. The tests cover a save that succeeds, one the server refuses, and the dialog's
 * own message for a code that exists. In both failing cases the input must survive, so that a
 * corrected code can be saved.
 */
#include "applicationserver.h"
#include "appserverconnection.h"
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "samplecatalogueform.h"
#include "tdbwznavigator.h"
#include "tdmeditoneform.h"
#include "testappserver.h"
#include "twzclientquery.h"
#include "twzlookup.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The name after @name is the key under which SetUp looks up the text and the client query asks
// for it.
const char* kStatements = R"(
-- @name unitBlocks: blocks of the unit
select * from kveth.dmkhoi where ma_dv2 = :pma_dv2 and nam = :pnam order by ma_hieu
-- @table kveth.dmkhoi
)";

// A catalogue form over a client query of kveth.dmkhoi, saved through the in-process server.
class NavigatorSaveTest : public ::testing::Test {
protected:
    // Built once for the suite and handed to each test's server as a plain pointer, so it may be
    // deleted only after the last test.
    static void SetUpTestSuite() { catalogue_ = new StatementCatalogue({kStatements}); }
    static void TearDownTestSuite() { delete catalogue_; }

    void SetUp() override {
        ensureQtApp();
        // The user must exist before the logon and the blocks before Fetch, so the rows are
        // written before the server starts.
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
        // The table holds the hash, passed as parameter $1; the logon below gives the plain
        // password that it was made from.
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                   "('DV1', 'KT', 'Kế toán', 0, $1)",
                   {PasswordHasher::hash("đúng")});
        admin.exec("INSERT INTO kveth.dmkhoi(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                   "('DV1', 2025, 'K1', 'Khối quản lý nhà nước'), ('DV1', 2025, 'K2', 'Khối sự nghiệp')");
        app_ = std::make_unique<TestAppServer>(db_, catalogue_);
        connection_.connect(app_->endpoint());
        connection_.logon("DV1", "KT", "đúng");

        query_.SetConnection(&connection_);
        query_.SetStatement("unitBlocks", catalogue_->text("unitBlocks"));
        // The year has to be set before Fetch, which runs the statement with it.
        query_.ParamByName("pnam").setValue(2025);
        query_.SetTableName("kveth.dmkhoi");
        query_.SetKeyFields("ma_dv2;nam;ma_hieu");
        query_.Fetch();
        form_ = std::make_unique<SampleCatalogueForm>(&query_, "ma_hieu", "ten_hieu");
        showActive(*form_);
    }

    void TearDown() override {
        // The form holds a pointer to query_, so it goes first; the client then disconnects while
        // the server is still there to answer.
        form_.reset();
        connection_.disconnect();
        app_.reset();
    }

    // Reads over a connection of its own, so it sees what was committed, not what the client query
    // holds. An absent value comes back as an empty string.
    std::string stored(const std::string& sql) {
        PgConnection admin(db_.superuserConninfo());
        return admin.scalar(sql).value_or("");
    }

    static inline StatementCatalogue* catalogue_ = nullptr;
    // Declared before app_, so it is destroyed after the server that uses it.
    TestDatabase db_;
    std::unique_ptr<TestAppServer> app_;
    AppServerConnection connection_;
    TWzClientQuery query_;
    std::unique_ptr<SampleCatalogueForm> form_;
};

TEST_F(NavigatorSaveTest, F2PostsAndResolvesToTheDatabase) {
    // The statement sorts by ma_hieu, so one step from K1 leads to K2.
    pressKey(*form_, Qt::Key_PageDown);
    EXPECT_EQ(form_->txtMA_HIEU->text(), "K2");
    pressKey(*form_, Qt::Key_F3);
    form_->txtTEN_HIEU->setFocus();
    form_->txtTEN_HIEU->setText("Khối đơn vị sự nghiệp");
    MsgBoxRecorder recorder;
    pressKey(*form_, Qt::Key_F2);
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(query_.State(), DataSetState::Browse);
    // Browse state alone would be reached by a purely local post; no pending updates and the value
    // read back show that the row was sent.
    EXPECT_FALSE(query_.UpdatesPending());
    EXPECT_EQ(stored("SELECT ten_hieu FROM kveth.dmkhoi WHERE ma_hieu = 'K2'"), "Khối đơn vị sự nghiệp");
}

TEST_F(NavigatorSaveTest, ARefusedSaveShowsTheServersTextAndKeepsTheRowBeingEdited) {
    pressKey(*form_, Qt::Key_F4);
    ASSERT_EQ(query_.State(), DataSetState::Insert);
    // The form is given controls for the code and the name only, so the other two key fields are
    // filled directly.
    query_.FieldByName("ma_dv2").setValue("DV1");
    query_.FieldByName("nam").setValue(2025);
    form_->txtMA_HIEU->setFocus();
    // Together with DV1 and 2025 this repeats the key of a seeded row.
    form_->txtMA_HIEU->setText("K1");
    form_->txtTEN_HIEU->setText("Khối trùng mã");
    MsgBoxRecorder recorder;
    pressKey(*form_, Qt::Key_F2);
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].dialogType, MsgType::Error);
    EXPECT_FALSE(recorder.requests[0].text.isEmpty());
    // The state goes from Insert to Edit: the new row was posted locally before the server refused
    // it, and is then opened again with its changes pending.
    EXPECT_EQ(query_.State(), DataSetState::Edit) << "still being edited";
    EXPECT_TRUE(query_.UpdatesPending());
    EXPECT_EQ(query_.FieldByName("ten_hieu").asText(), "Khối trùng mã");
    EXPECT_EQ(form_->txtTEN_HIEU->text(), "Khối trùng mã");
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmkhoi"), "2");

    // Fixing the code and saving again writes the row.
    form_->txtMA_HIEU->setText("K3");
    pressKey(*form_, Qt::Key_F2);
    // Still the one box from the refused save, so the second attempt raised none.
    EXPECT_EQ(recorder.requests.size(), 1u);
    EXPECT_FALSE(query_.UpdatesPending());
    EXPECT_EQ(stored("SELECT ten_hieu FROM kveth.dmkhoi WHERE ma_hieu = 'K3'"), "Khối trùng mã");
}

TEST_F(NavigatorSaveTest, TheGroupDialogSaysACodeExistsAndKeepsItSelected) {
    TWzLookup source;
    source.LookupDataSet = &query_;
    source.DMTEN_RG = "khối";
    TDmEditOneForm dialog(source, 1);
    // Set after the dialog is constructed, because its constructor starts the insert that these
    // values belong to.
    query_.FieldByName("ma_dv2").setValue("DV1");
    query_.FieldByName("nam").setValue(2025);
    showActive(dialog);
    auto* code = dialog.findChild<QLineEdit*>("txtMA_HIEU");
    ASSERT_NE(code, nullptr);
    code->setText("K2");
    dialog.findChild<QLineEdit*>("txtTEN_HIEU")->setText("Khối khác");
    MsgBoxRecorder recorder;
    dialog.cxButton1->click();
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].text, "Mã đã có");
    EXPECT_TRUE(dialog.isVisible());
    // The code is left selected, so typing replaces it at once.
    EXPECT_EQ(code->selectedText(), "K2");
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmkhoi"), "2");

    code->setText("K9");
    dialog.cxButton1->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored("SELECT ten_hieu FROM kveth.dmkhoi WHERE ma_hieu = 'K9'"), "Khối khác");
}

} // namespace
