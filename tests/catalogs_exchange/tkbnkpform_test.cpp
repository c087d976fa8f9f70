/*
 * Drives the funding-source form the way a user does: each step clicks a group button, ticks codes
 * in the modal picker, accepts or cancels, and then checks the group's text. The tests share the
 * seeded catalogue rows and the stored kveth.kbnkp rows, so they cover the whole path from
 * catalogue to picker to memo to saved row. Groups depend on one another, because a code held by
 * one group must vanish from the pickers of the others. Later tests cover leaving without saving,
 * reading a stored row back, a competing save, and codes the database must refuse.
 */
#include "cataloguesession.h"
#include "tdanhdauform.h"
#include "tkbnkpform.h"
#include "twzmemtablemodel.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// What one run of a group's picker saw and what the user ticked there.
struct PickStep {
    const char* button;
    QStringList tick; // the codes ticked when accepting; the rest unticked
    bool accept;
    QStringList offered;   // expected list, in order
    QStringList preTicked; // expected ticks when the picker opened
    QString memoAfter;     // expected text of the group afterwards
};

} // namespace

// Supplies the catalogue rows and the picker driver for the tests below. Code 10 is the one row
// marked 'K' and 14 belongs to DV2; neither may be offered, so the expected lists start from the
// six 'C' rows of DV1.
class FundingSourceGroupsForm : public CatalogueSession {
protected:
    void seed() override {
        // The odd codes hold a quote, a percent sign and a backslash, characters with a meaning in
        // SQL literals or LIKE patterns. They must come through filtering and saving unchanged.
        exec("INSERT INTO kveth.dmnkp(ma_dv2, nam, ma_hieu, ten_hieu, chitiet) VALUES "
             "('DV1', $1, '10', 'Ngân sách', 'K'), ('DV1', $1, '11', 'Tự chủ', 'C'), "
             "('DV1', $1, '12', 'Không tự chủ', 'C'), ('DV1', $1, '13', 'Lệnh chi', 'C'), "
             "('DV1', $1, 'A''1', 'Nháy', 'C'), ('DV1', $1, 'B%2', 'Phần trăm', 'C'), "
             "('DV1', $1, 'C\\3', 'Gạch', 'C'), ('DV2', $1, '14', 'Đơn vị khác', 'C')");
    }

    // Runs a picker through its button, as the user does.
    void runStep(TKbNkpForm& form, const PickStep& step) {
        // Both lists are filled inside the modal handler, so they stay empty, and the expectations
        // below fail for non-empty lists, if another window opens.
        QStringList offered, preTicked;
        // The handler has to be in place before the click further down, since the picker runs
        // modally during that click.
        whenModalShows([&](QWidget& modal) {
            auto* picker = qobject_cast<TDanhDauForm*>(&modal);
            if (!picker) {
                ADD_FAILURE() << "another window: " << modal.objectName().toStdString();
                modal.close();
                return;
            }
            TWzMemTableModel* src = picker->SrcDD;
            const int check = src->FieldColumn("CHECK"), code = src->FieldColumn("MA_HIEU");
            for (int r = 0; r < src->rowCount(); ++r) {
                const QString c = src->index(r, code).data().toString();
                offered << c;
                // The tick is read before setData overwrites it; the other way round, preTicked
                // would only repeat the step's own ticks.
                if (src->index(r, check).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                    preTicked << c;
                src->setData(src->index(r, check), step.tick.contains(c) ? Qt::Checked : Qt::Unchecked,
                             Qt::CheckStateRole);
            }
            (step.accept ? picker->btChapNhan : picker->btHuyBo)->click();
        });
        form.findChild<QPushButton*>(step.button)->click();
        EXPECT_EQ(offered, step.offered) << step.button;
        EXPECT_EQ(preTicked, step.preTicked) << step.button;
    }
};

TEST_F(FundingSourceGroupsForm, PickSequencesKeepEachSourceInOneGroupAndSaveTheYearsRow) {
    TKbNkpForm form;
    EXPECT_EQ(form.windowTitle(), "Khai báo nguồn kinh phí");
    showActive(form);
    const QStringList all = {"11", "12", "13", "A'1", "B%2", "C\\3"};
    // Each step builds on the ones before. Group 1 takes 11 and 13, so group 5 is not offered
    // them; when group 1 swaps 11 for A'1, code 11 becomes free again. The cancelled step ticks 11
    // without claiming it, so group 2 is still offered 11. After that no code is left, and group 3
    // gets an empty list. The number after each step is the memo's group, which differs from the
    // button number for Button4 (5) and Button6 (4).
    const std::vector<std::pair<PickStep, int>> steps = {
        {{"Button1", {"13", "11"}, true, all, {}, "+11;+13;"}, 1},
        {{"Button4", {"C\\3", "12"}, true, {"12", "A'1", "B%2", "C\\3"}, {}, "+12;+C\\3;"}, 5},
        {{"Button1", {"13", "A'1"}, true, {"11", "13", "A'1", "B%2"}, {"11", "13"}, "+13;+A'1;"}, 1},
        {{"Button6", {"11"}, false, {"11", "B%2"}, {}, ""}, 4},
        {{"Button2", {"11", "B%2"}, true, {"11", "B%2"}, {}, "+11;+B%2;"}, 2},
        {{"Button3", {}, true, {}, {}, ""}, 3},
    };
    for (const auto& [step, group] : steps) {
        runStep(form, step);
        EXPECT_EQ(form.Memo(group)->toPlainText(), step.memoAfter) << step.button;
    }
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.kbnkp"), "0") << "nothing before accepting";

    MsgBoxRecorder messages;
    form.btChapNhan->click();
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_FALSE(form.isVisible());
    // concat_ws skips NULLs, so the bare separators for ma3, ma4 and ma6 also prove that unused
    // groups are stored as empty strings.
    EXPECT_EQ(stored("SELECT concat_ws('|', ma_dv2, nam = " + year_ +
                     ", ma1, ma2, ma3, ma4, ma5, ma6) FROM kveth.kbnkp"),
              "DV1|t|+13;+A'1;|+11;+B%2;|||+12;+C\\3;|");
}

TEST_F(FundingSourceGroupsForm, QuayRaWritesNothingAndAStoredRowIsReadBack) {
    {
        // The inner scope destroys this form before a row is inserted, so the second form has to
        // load its state from the database.
        TKbNkpForm form;
        showActive(form);
        runStep(form, {"Button1", {"12"}, true, {"11", "12", "13", "A'1", "B%2", "C\\3"}, {}, "+12;"});
        form.btHuyBo->click();
    }
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.kbnkp"), "0");
    // The tokens of ma6 are stored out of code order on purpose: the memo must show them as
    // stored, and only a pass through the picker sorts them.
    exec("INSERT INTO kveth.kbnkp(ma_dv2, nam, ma1, ma6) VALUES ('DV1', $1, '+12;', '+13;+11;')");
    TKbNkpForm form;
    showActive(form);
    EXPECT_EQ(form.Memo(1)->toPlainText(), "+12;");
    EXPECT_EQ(form.Memo(6)->toPlainText(), "+13;+11;");
    // The group's tokens come back in code order, and a code of another group is never offered.
    runStep(form,
            {"Button5", {"11", "13"}, true, {"11", "13", "A'1", "B%2", "C\\3"}, {"11", "13"}, "+11;+13;"});
    form.btChapNhan->click();
    EXPECT_EQ(stored("SELECT ma6 FROM kveth.kbnkp"), "+11;+13;");
}

TEST_F(FundingSourceGroupsForm, ASecondUserSavingTheSameYearIsRefusedReadably) {
    TKbNkpForm form;
    showActive(form);
    runStep(form, {"Button1", {"12"}, true, {"11", "12", "13", "A'1", "B%2", "C\\3"}, {}, "+12;"});
    // The row arrives after the form has opened, so the form still takes the year as unsaved when
    // it is accepted.
    exec("INSERT INTO kveth.kbnkp(ma_dv2, nam, ma1) VALUES ('DV1', $1, '+11;')");
    MsgBoxRecorder messages;
    form.btChapNhan->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi: ")) << messages.requests[0].text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Memo(1)->toPlainText(), "+12;");
    // The count and the text are joined, so "1+11;" means one row holding "+11;": the refused save
    // changed nothing.
    EXPECT_EQ(stored("SELECT count(*) || ma1 FROM kveth.kbnkp GROUP BY ma1"), "1+11;");
    // Saving again is the user's explicit choice: it writes over the other user's row.
    form.btChapNhan->click();
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(stored("SELECT count(*) || ma1 FROM kveth.kbnkp GROUP BY ma1"), "1+12;");
}

TEST_F(FundingSourceGroupsForm, AFundingSourceCodeCannotHoldAGroupSeparator) {
    // A group is stored as tokens such as "+11;", so a code containing + or ; could not be told
    // apart from the separators. The insert runs as superuser, so missing privileges cannot be
    // what makes it fail.
    for (const char* code : {"1+2", "3;4"}) {
        PgConnection admin(unit_.db.superuserConninfo());
        EXPECT_ANY_THROW(
            admin.exec(std::string("INSERT INTO kveth.dmnkp(ma_dv2, nam, ma_hieu) VALUES ('DV1', 2020, '") +
                       code + "')"))
            << code;
    }
}
