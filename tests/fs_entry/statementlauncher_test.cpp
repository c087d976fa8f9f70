/*
 * Drives the statement launchers through their own widgets and checks the outcome in messages,
 * widgets and the rows of kveth.b0tc. A test prepares rows through admin_, a connection apart from
 * the one the program uses, then shows a launcher for one profile, sets unit and quarter and
 * clicks. A MsgBoxRecorder has to be alive before the click it answers, and whenModalShows has to
 * be called before the click that opens a window, because a modal window holds that click until it
 * closes.
 */
#include "bctcprofiles.h"
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "registeredprofiles.h"
#include "statementsessiontest.h"
#include "tstatementeditor.h"
#include "tstatementlauncher.h"
#include "tthdmdf.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The launchers against a server: unit DV1 with schools TH01 and TH02 of this year.
class StatementLauncherTest : public StatementSessionTest {
protected:
    void SetUp() override {
        admin_.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('DV1', $1, 'TH01', 'Trường Tiểu học Hòa Bình'), ('DV1', $1, 'TH02', 'Trường THCS Lê Lợi')",
            {year_});
        logOn();
        // As the main window does once the working year is set.
        dm_->SetQueryParams();
    }
    // The condition is pasted into the statement as it stands, so "true" counts the whole table,
    // across units and years. A count gives one row even over no lines, which is why the result is
    // dereferenced without a test.
    int lines(const std::string& where) {
        return std::stoi(*admin_.scalar("SELECT count(*) FROM kveth.b0tc WHERE " + where));
    }
    // Function, quarter and unit become part of the text and the year alone is bound; it travels
    // as a string, hence the cast to int.
    void create(const char* function, int quarter, const char* unit) {
        admin_.exec(std::string("SELECT kveth.") + function + "('DV1', $1::int, " + std::to_string(quarter) +
                        ", '" + unit + "')",
                    {year_});
    }
};

TEST_F(StatementLauncherTest, AnEmptyUnitIsRefusedAndNothingIsCalled) {
    TStatementLauncher launcher(*ProfileOfCode("B01TC"));
    showActive(launcher);
    EXPECT_FALSE(launcher.spnQui->isEnabled());
    EXPECT_EQ(launcher.windowTitle(), "Nhập báo cáo tình hình tài chính (B01/BCTC)");
    MsgBoxRecorder messages(MsgResult::Yes);
    launcher.btChapNhan->click();
    launcher.btXoa->click();
    // One message from accepting and two from deleting: the question comes first, and the missing
    // unit is noticed after it has been answered Yes.
    ASSERT_EQ(messages.requests.size(), 3u);
    EXPECT_EQ(messages.requests[0].text, "Chưa chọn đơn vị cần nhập");
    EXPECT_EQ(messages.requests[1].text, "Có chắc chắn xóa không?");
    EXPECT_EQ(messages.requests[2].text, "Chưa chọn đơn vị");
    EXPECT_EQ(lines("true"), 0);
}

TEST_F(StatementLauncherTest, DeletesOnlyWhenConfirmedB01EveryQuarterB02One) {
    for (int q : {0, 2}) {
        create("pinsertb01tc", q, "TH01");
        create("pinsertb02tc", q, "TH01");
    }
    create("pinsertb02tc", 2, "TH02");
    // Counted on TH02 for quarter 2, which no step deletes, and used below as the size of TH01's
    // quarter 0 too, since one function makes both sets.
    const int b02Lines = lines("ma_bc = 'B02TC' AND ma_dv = 'TH02'");

    TStatementLauncher b01(*ProfileOfCode("B01TC"));
    showActive(b01);
    b01.txtMA_DV2->setText("TH01");
    {
        MsgBoxRecorder no(MsgResult::No);
        b01.btXoa->click();
    }
    EXPECT_GT(lines("ma_bc = 'B01TC'"), 0);
    {
        MsgBoxRecorder yes(MsgResult::Yes);
        b01.btXoa->click();
        EXPECT_EQ(yes.requests.size(), 1u);
    }
    EXPECT_EQ(lines("ma_bc = 'B01TC'"), 0);

    TStatementLauncher b02(*ProfileOfCode("B02TC"));
    showActive(b02);
    b02.txtMA_DV2->setText("TH01");
    b02.spnQui->setValue(2);
    MsgBoxRecorder yes(MsgResult::Yes);
    b02.btXoa->click();
    EXPECT_EQ(lines("ma_bc = 'B02TC' AND ma_dv = 'TH01' AND qui = 2"), 0);
    EXPECT_EQ(lines("ma_bc = 'B02TC' AND ma_dv = 'TH01' AND qui = 0"), b02Lines);
    EXPECT_EQ(lines("ma_bc = 'B02TC' AND ma_dv = 'TH02'"), b02Lines);
}

TEST_F(StatementLauncherTest, TheListCopiesQuarterAndUnitAndTheNameFollows) {
    TStatementLauncher launcher(*ProfileOfCode("B02TC"));
    showActive(launcher);
    ASSERT_TRUE(launcher.cxButton1->isVisible());
    auto closeList = [](QWidget& list) { static_cast<QDialog&>(list).reject(); };
    // Set first so that the reset to quarter 0 and no unit can be seen. Closing the list by
    // reject() still copies from it, as both passes here show.
    launcher.txtMA_DV2->setText("TH01");
    launcher.spnQui->setValue(3);
    whenModalShows(closeList);
    launcher.cxButton1->click();
    EXPECT_EQ(launcher.spnQui->value(), 0) << "an empty list gives quarter 0";
    EXPECT_EQ(launcher.txtMA_DV2->text(), "");

    create("pinsertb02tc", 3, "TH02");
    whenModalShows(closeList);
    launcher.cxButton1->click();
    EXPECT_EQ(launcher.spnQui->value(), 3);
    EXPECT_EQ(launcher.txtMA_DV2->text(), "TH02");
    EXPECT_EQ(launcher.txtTen_DV2->text(), "Trường THCS Lê Lợi");
}

TEST_F(StatementLauncherTest, AUserWithoutTheListFindsTheOtherButtonsWhereTheyAlwaysAre) {
    TStatementLauncher administrator(*ProfileOfCode("B02TC"));
    showActive(administrator);
    ASSERT_TRUE(administrator.cxButton1->isVisible());
    // Lowered after the first launcher is shown and before the second is made, so the two windows
    // differ by these rights alone.
    dm_->M_UserAdmin = false;
    dm_->M_UserDev = false;
    TStatementLauncher user(*ProfileOfCode("B02TC"));
    showActive(user);
    // Positions taken inside each window compare fairly only when the windows are of one size, so
    // a mismatch stops the test first.
    ASSERT_EQ(user.size(), administrator.size());
    EXPECT_FALSE(user.cxButton1->isVisible());
    for (auto [mine, theirs] :
         {std::pair{user.btChapNhan, administrator.btChapNhan}, std::pair{user.btXoa, administrator.btXoa},
          std::pair{user.btHuyBo, administrator.btHuyBo}})
        EXPECT_EQ(mine->mapTo(&user, QPoint()), theirs->mapTo(&administrator, QPoint()))
            << mine->objectName().toStdString();
}

TEST_F(StatementLauncherTest, TheEditorRefusesBadAmountsReportsCyclesAndStopsOnTheLastLine) {
    create("pinsertb03tc", 0, "TH01");
    // Done before the editor opens, since the pass at opening has to meet the loop.
    admin_.exec("UPDATE kveth.b0tc SET congthuc = '+50;' WHERE ma_hieu = '20'");
    TStatementLauncher launcher(*ProfileOfCode("B03TC"));
    showActive(launcher);
    launcher.txtMA_DV2->setText("TH01");
    bool ran = false;
    MsgBoxRecorder messages;
    // Runs inside the click on btChapNhan further down, while the editor is modal. ran shows at
    // the end that the editor did open and that the steps got through; an ASSERT failing here
    // leaves the lambda, not the test.
    whenModalShows([&](QWidget& modal) {
        auto& ed = static_cast<TStatementEditor&>(modal);
        showActive(ed);
        // The pass at opening found the loop 20 → 50 → 20 and said so.
        ASSERT_FALSE(messages.requests.empty());
        EXPECT_EQ(messages.requests.back().text.left(19), "Công thức bị vòng: ");
        EXPECT_FALSE(ed.TinhCongthuc(false));

        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        const int row = ed.CurrentTableRow();
        edit->setText("12a");
        pressKey(ed, Qt::Key_Return);
        EXPECT_EQ(messages.requests.back().text, "Số tiền không hợp lệ: «12a»");
        EXPECT_EQ(ed.GrdBaseDmView()->model()->data(ed.IndexOf(row, "so_cuoi")).toString(), "");

        // The last line is keyed in (80 is a total; 70 is the last keyed line): Enter there stays.
        auto* model = ed.GrdBaseDmView()->model();
        int last = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(ed.IndexOf(r, "ma_hieu")).toString() == "70")
                last = r;
        ed.GoToRow(last);
        pressKey(ed, Qt::Key_Return);
        EXPECT_EQ(ed.CurrentTableRow(), last);

        // Odd formulas are listed after "Tính công thức" in a note that does not stop the user.
        TWzClientQuery& lines = launcher.qdF1;
        for (int r = 0; r < lines.RecordCount(); ++r) {
            const std::string code = lines.RowAt(r).value("ma_hieu").toText();
            if (code != "20" && code != "30")
                continue;
            lines.SetRecNo(r + 1);
            lines.Edit();
            lines.SetFieldValue("congthuc", code == "20" ? "+01;+02;" : "+21;+22;+23;+24");
            lines.Post();
        }
        const auto before = messages.requests.size();
        ed.cxButton3->click();
        EXPECT_EQ(messages.requests.size(), before) << "no blocking message";
        auto* note = ed.findChild<QMessageBox*>("FormulaNotices");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_FALSE(note->isModal());
        EXPECT_NE(note->text().indexOf("Dòng 30: "), -1) << note->text().toStdString();
        note->close();
        ran = true;
        static_cast<QDialog&>(ed).done(QDialog::Rejected);
    });
    launcher.btChapNhan->click();
    EXPECT_TRUE(ran);
}

} // namespace
