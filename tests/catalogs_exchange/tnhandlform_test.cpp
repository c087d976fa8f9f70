/*
 * Runs the form that receives a sending unit's reports against a fake source that records its
 * calls. Accepting the form checks the unit code, opens the account mapping when the source asks
 * for it, and carries out the receiving steps while writing to the log. The tests follow three
 * ways through: refusal before any call, a complete run that closes the form, and an error that
 * stops the run and leaves the form open.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "receivesource.h"
#include "sampletables.h"
#include "tmapcodeform.h"
#include "tnhandlform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// A sending unit whose account set asks for the user; the call named `failOn` throws "hỏng".
struct FakeSource : ReceiveSource {
    FakeSource() {
        // The single account already has the standard code 111, so the mapping dialog can be
        // accepted without any typing.
        accounts.LoadRows({makeField("RCOUNT", ValueType::Int), makeField("MA_DV", ValueType::Text),
                           makeField("NAM", ValueType::Int), makeField("MA_HIEU_DV", ValueType::Text),
                           makeField("TEN_HIEU_DV", ValueType::Text), makeField("MA_CHUAN", ValueType::Text),
                           makeField("TEN_CHUAN", ValueType::Text)},
                          {{1, "DV1", 2025, "1111", "Tiền Việt Nam", "111", "Tiền mặt"}});
        chart.LoadRows({makeField("MA_HIEU", ValueType::Text), makeField("TEN_HIEU", ValueType::Text)},
                       {{"111", "Tiền mặt"}});
    }
    void reopenCatalogues(const std::string&) override {}
    std::vector<ReceiveMerge> call(ReceiveCall call, const std::string& unit) override {
        EXPECT_EQ(unit, "DV1");
        // The call is recorded before it may throw, so after an error the last entry of calls is
        // the step that failed.
        calls.push_back(call);
        if (call == failOn)
            throw std::runtime_error("hỏng");
        // Two of the unit's accounts fall into standard account 111; the complete run expects to
        // find this merge in the log.
        if (call == ReceiveCall::TrialBalance)
            return {{"TK", "111", "1111, 1112"}};
        return {};
    }
    // Only the account map asks for the user, so a run opens no other mapping dialog.
    bool openMap(ReceiveMap map, const std::string&) override { return map == ReceiveMap::Accounts; }
    void resolveMap(ReceiveMap map) override { resolved.push_back(map); }
    // The same two tables are returned for any map, and the fake keeps ownership of them.
    TWzKbmMemTable* mapSet(ReceiveMap) override { return &accounts; }
    TWzKbmMemTable* pickList(ReceiveMap) override { return &chart; }

    TWzKbmMemTable accounts, chart;
    std::vector<ReceiveCall> calls;
    std::vector<ReceiveMap> resolved;
    // By default CheckAccounts throws, so a test that wants a complete run has to change this.
    ReceiveCall failOn = ReceiveCall::CheckAccounts;
};

// Accepts the account mapping dialog as soon as it is the modal window (the wait forms come and go).
QTimer* acceptMappingDialog(bool& shown) {
    // A poll is used because wait forms also become the modal window in between, and a handler for
    // the first modal would catch one of those. The caller owns the timer, and its flag must live
    // as long as the timer does.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
        auto* dialog = qobject_cast<TMapCodeForm*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        shown = true;
        // Stopped before the click, so the timer can't fire again while the dialog is closing.
        poll->stop();
        dialog->btChapNhan->click();
    });
    poll->start(10);
    return poll;
}

TEST(TNHANDLFormTest, TheBoxesCaptionsAndAnEmptyUnit) {
    ensureQtApp();
    FakeSource source;
    TNHANDLForm form(nullptr, &source);
    const std::vector<std::pair<QCheckBox*, QString>> boxes = {
        {form.chkCDTK, "Bảng cân đối tài khoản"},
        {form.chkB01TC, "Báo cáo tình hình tài chính (Mẫu B01/BCTC)"},
        {form.chkB02TC, "Báo cáo kết quả hoạt động (Mẫu B02/BCTC)"},
        {form.chkB03ATC, "Báo cáo lưu chuyển tiền tệ (B03/BCTC)"},
        {form.chkB04TC, "Thuyết minh báo cáo tài chính (B04/TC)"},
        {form.chkB05TC, "Báo cáo những thay đổi về tài sản thuần (B05/TC)"},
        {form.chkB01QT, "Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)"},
        {form.chkF0101QT,
         "Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (Mẫu F01-01/BCQT)"},
    };
    for (const auto& [box, caption] : boxes) {
        EXPECT_EQ(box->text(), caption);
        EXPECT_TRUE(box->isChecked());
    }
    // The spinner can't be changed and stands at 0.
    EXPECT_FALSE(form.spnQui->isEnabled());
    EXPECT_EQ(form.spnQui->value(), 0);

    MsgBoxRecorder messages;
    // Blanks count as no unit. The refusal comes before the source is touched, as the empty list
    // of calls shows.
    form.txtMA_DV2->setText("   ");
    form.btChapNhan->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Chưa chọn đơn vị cần nhập");
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
    EXPECT_EQ(messages.requests[0].caption, "Chú ý");
    EXPECT_TRUE(source.calls.empty());
}

TEST(TNHANDLFormTest, ACompleteRunMapsAccountsAndClosesWithTheMessage) {
    ensureQtApp();
    FakeSource source;
    // This value matches none of the calls, so no step throws.
    source.failOn = static_cast<ReceiveCall>(-1);
    TNHANDLForm form(nullptr, &source);
    form.txtMA_DV2->setText("DV1");
    MsgBoxRecorder messages;
    bool mapped = false;
    // Started before the click, because the run and its mapping dialog happen inside click(). The
    // flag is declared earlier and so outlives the timer.
    std::unique_ptr<QTimer> poll(acceptMappingDialog(mapped));
    form.btChapNhan->click();
    EXPECT_TRUE(mapped);
    EXPECT_EQ(source.resolved, std::vector<ReceiveMap>{ReceiveMap::Accounts});
    ASSERT_FALSE(source.calls.empty());
    EXPECT_EQ(source.calls.back(), ReceiveCall::F0101qt) << "the run goes on to its last step";
    // A set drops duplicates, so equal sizes mean that no step was called twice.
    EXPECT_EQ(std::set<ReceiveCall>(source.calls.begin(), source.calls.end()).size(), source.calls.size())
        << "each step once";
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Đã thực hiện xong!");
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Information);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.mLog->toPlainText().endsWith("Đã thực hiện xong!"));
    // The merge returned by the trial balance step is spelled out for the user, with the accounts
    // added together and their target.
    EXPECT_TRUE(form.mLog->toPlainText().contains(
        "Bảng cân đối tài khoản: tài khoản 1111, 1112 của đơn vị được cộng vào tài khoản chuẩn 111"));
}

TEST(TNHANDLFormTest, AnErrorInAStepIsLoggedAndTheFormStaysOpen) {
    ensureQtApp();
    FakeSource source;
    source.failOn = ReceiveCall::B02tc;
    TNHANDLForm form(nullptr, &source);
    // Shown without a modal loop, so that isVisible can later tell whether the run closed the
    // form.
    form.show();
    form.txtMA_DV2->setText("DV1");
    // No timer answers the mapping dialog in this test, so the run has to reach B02tc without
    // opening it.
    form.chkCDTK->setChecked(false);
    MsgBoxRecorder messages;
    form.btChapNhan->click();
    // B02tc is the last call made, so the steps after the failing one are left out.
    EXPECT_EQ(source.calls.back(), ReceiveCall::B02tc);
    // The wait form showed the error; the log names it and no completion message follows.
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "hỏng");
    EXPECT_TRUE(form.mLog->toPlainText().endsWith("Lỗi: hỏng"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The picture is saved only when the environment names a folder for it.
    if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
        form.grab().save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + QStringLiteral("/tnhandlform.png"));
}

} // namespace
