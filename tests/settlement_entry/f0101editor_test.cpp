/*
 * Checks the yearly F01-01 form, whose lines are grouped by kind of funding, khoản and mục, with a
 * footer row closing each group. One test types amounts and follows them from the line total
 * through group rows and footers into kveth.f0101qt. The others work on the launcher, where two
 * check boxes choose the kinds that the editor shows and adds to, and where stored rows set those
 * boxes again. The year is passed as quarter 0 throughout.
 */
#include "settlementsessiontest.h"

#include "footerbar.h"
#include "groupedlinesmodel.h"
#include "tthemmucform.h"
#include "tviewtimform.h"
#include "twzmemtablemodel.h"

#include <QCheckBox>
#include <QTreeView>

namespace {

// F01-01 of TH01 for the year: kind 01 with items 6000 and 7100, kind 02 with item 6050, all of 040041.
class F0101EditorTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        // Each entry is spliced into the call as SQL text, so it carries its own quotes. The three
        // calls make seven rows in all, the number the deletion test relies on.
        for (const char* kindAndItem :
             {"'01', '040', '041', '6000'", "'01', '040', '041', '7100'", "'02', '040', '041', '6050'"})
            sql(std::string("SELECT kveth.pinsertf0101qt('DV1', $1::int, 0, 'TH01', ") + kindAndItem + ")");
    }
    static QCheckBox* kind(TStatementLauncher& launcher, const char* name) {
        return launcher.findChild<QCheckBox*>(name);
    }
    // The group row whose values from the outermost are given.
    static QModelIndex group(TStatementEditor& ed, std::initializer_list<const char*> values) {
        // The outermost value is the full heading of the kind, while the levels below use bare
        // codes, as in kRecurrent, "041", "6000".
        GroupedLinesModel* m = ed.Groups();
        QModelIndex at;
        for (const char* value : values) {
            QModelIndex found;
            for (int r = 0; r < m->rowCount(at) && !found.isValid(); ++r)
                if (m->IsGroup(m->index(r, 0, at)) &&
                    m->GroupValue(m->index(r, 0, at)) == QString::fromUtf8(value))
                    found = m->index(r, 0, at);
            at = found;
        }
        return at;
    }
    // These texts serve both as the label expected on a group row and as the first step of a path
    // given to group().
    static constexpr const char* kRecurrent = "I. Kinh phí thường xuyên/tự chủ";
    static constexpr const char* kOther = "II. Kinh phí không thường xuyên/không tự chủ";
};

TEST_F(F0101EditorTest, TheLineTotalTheGroupRowsTheirFootersAndTheFooterFollowEachAmount) {
    withEditor("TvF0101QT0Form", "", 0, "TH01", [&](TSettlementEditor& ed) {
        // The ticked kinds arrive as one string with a comma after each code, the last one
        // included.
        EXPECT_EQ(ed.pMA_BC, "01,02,");
        auto* tree = qobject_cast<QTreeView*>(ed.GrdBaseDmView());
        GroupedLinesModel* m = ed.Groups();
        ASSERT_EQ(m->GroupCount(), 2);
        EXPECT_EQ(m->GroupLabel(0), kRecurrent);
        EXPECT_FALSE(tree->isExpanded(group(ed, {kRecurrent, "041", "7100"}))) << "7100 is on the list";
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6001"));
        EXPECT_EQ(ed.CurrentField(), "tien1_ps");
        // The dot separates thousands: "1.000" is one thousand and goes to tien1_ps, then 500 goes
        // to tien2_ps. The line total becomes 1500, shown as "1.500".
        type(ed, "1.000");
        type(ed, "500");
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tong_ps"), "1.500");

        const QModelIndex item = group(ed, {kRecurrent, "041", "6000"});
        // A group's footer is its last child, after the detail rows. It has no row in the data
        // behind it, hence the source row of -1.
        const QModelIndex itemFooter = m->index(m->rowCount(item) - 1, 0, item);
        ASSERT_TRUE(m->IsFooter(itemFooter));
        EXPECT_EQ(m->SourceRow(itemFooter), -1);
        const int total = ed.IndexOf(0, "tong_ps").column();
        const int label = ed.IndexOf(0, "ten_bc").column();
        EXPECT_EQ(m->data(itemFooter.sibling(itemFooter.row(), label)).toString(), "Cộng Mục: 6000 - Tiền lương");
        EXPECT_EQ(m->data(itemFooter.sibling(itemFooter.row(), total)).toString(), "1.500");
        EXPECT_EQ(m->data(item.sibling(item.row(), total)).toString(), "1.500")
            << "the group row shows it too";
        const QModelIndex kind = group(ed, {kRecurrent});
        const QModelIndex kindFooter = m->index(m->rowCount(kind) - 1, 0, kind);
        EXPECT_EQ(m->data(kindFooter.sibling(kindFooter.row(), total)).toString(), "1.500");
        EXPECT_EQ(ed.Footer()->Text(total), "1.500");
        EXPECT_EQ(ed.Footer()->Text(ed.IndexOf(0, "tien2_ps").column()), "500");

        // Enter at the end of a line goes to the next line's first source, past headings and footers.
        ed.GoToRow(rowOf(ed, "tieu_muc", "6003"));
        // Five amounts fill the five sources of 6003 and add 15 to the item. The next line is 6051
        // of the other kind, because 7100 lies between them collapsed.
        for (const char* amount : {"1", "2", "3", "4", "5"})
            type(ed, amount);
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6051"));
        EXPECT_EQ(ed.CurrentField(), "tien1_ps");
        // The index taken earlier is used again, which holds as long as typing changes amounts
        // without rebuilding the groups. 1500 + 15 gives 1515.
        EXPECT_EQ(m->data(itemFooter.sibling(itemFooter.row(), total)).toString(), "1.515");
        shoot(ed, "f0101.png");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
    });
    EXPECT_EQ(scalar("SELECT tong_ps || '/' || tien2_ps FROM kveth.f0101qt WHERE tieu_muc = '6001'"),
              "1500.00/500.00");
}

TEST_F(F0101EditorTest, TheTickedKindsChooseTheLinesAndTheItemsMadeButDeletingTakesBoth) {
    TSettlementLauncher launcher(launcherProfile("TvF0101QT0Form"));
    showActive(launcher);
    EXPECT_FALSE(launcher.spnQui->isEnabled());
    ASSERT_TRUE(kind(launcher, "chkTX")->isChecked());
    ASSERT_TRUE(kind(launcher, "chkKTX")->isChecked());
    launcher.txtMA_DV2->setText("TH01");
    kind(launcher, "chkTX")->setChecked(false);
    kind(launcher, "chkKTX")->setChecked(false);
    {
        // With no kind ticked, accepting is refused at once, while deleting first asks for
        // confirmation and is refused after the Yes. That gives three texts in this order, and all
        // seven rows stay.
        MsgBoxRecorder messages(MsgResult::Yes);
        launcher.btChapNhan->click();
        launcher.btXoa->click();
        EXPECT_EQ(messageTexts(messages),
                  (std::vector<QString>{"Chưa chọn loại kinh phí", "Có chắc chắn xóa không?",
                                        "Chưa chọn loại kinh phí"}));
        EXPECT_EQ(count("kveth.f0101qt"), 7);
    }
    // From here just the second kind is ticked, so the editor has a single outermost group and new
    // lines are made for kind 02 alone.
    kind(launcher, "chkKTX")->setChecked(true);
    withEditor(launcher, [&](TSettlementEditor& ed) {
        ASSERT_EQ(ed.Groups()->GroupCount(), 1);
        EXPECT_EQ(ed.Groups()->GroupLabel(0), kOther);
        whenFormShows<TTHEMMUCForm>([](TTHEMMUCForm& picker) {
            TWzKbmMemTable* list = picker.ds1->DataSet();
            ASSERT_TRUE(list->Locate("ma_hieu", {Value("070071")}));
            list->Edit();
            list->SetFieldValue("chk", Value(1));
            list->Post();
            picker.btChapNhan->click();
        });
        ed.findChild<QPushButton*>("btThemMuc")->click();
        EXPECT_TRUE(group(ed, {kOther, "071", "6000"}).isValid()) << "the ticked items 6000 and 6050";
    });
    // The picker ticked a classification and no items, so 6000 and 6050, ticked beforehand, make
    // the five rows.
    EXPECT_EQ(count("kveth.f0101qt WHERE loai_khoan = '070071' AND loai_kp = '02'"), 5);
    EXPECT_EQ(count("kveth.f0101qt WHERE loai_khoan = '070071' AND loai_kp = '01'"), 0);

    // chkKTX is still the one box ticked, yet the rows of kind 01 have to go as well: deletion
    // covers the unit's whole year.
    MsgBoxRecorder yes(MsgResult::Yes);
    launcher.btXoa->click();
    EXPECT_EQ(count("kveth.f0101qt WHERE ma_dv = 'TH01' AND qui = 0"), 0) << "both kinds";
}

TEST_F(F0101EditorTest, TheListCopiesUnitAndQuarterAndTicksTheKindsStored) {
    // Leaves kind 02 alone in the table. Both boxes start ticked, so chkTX can end up clear only
    // if the launcher reads the stored kinds.
    sql("DELETE FROM kveth.f0101qt WHERE loai_kp = '01'");
    TSettlementLauncher launcher(launcherProfile("TvF0101QT0Form"));
    showActive(launcher);
    // The list is closed with reject() and no row is picked, and the launcher still takes over
    // TH01. The handler is set before the click that opens the list.
    whenFormShows<TViewTimForm>([](TViewTimForm& list) { list.reject(); });
    launcher.cxButton1->click();
    EXPECT_EQ(launcher.txtMA_DV2->text(), "TH01");
    EXPECT_FALSE(kind(launcher, "chkTX")->isChecked());
    EXPECT_TRUE(kind(launcher, "chkKTX")->isChecked());
    screenshot(launcher, "f0101_launcher.png");
}

} // namespace
