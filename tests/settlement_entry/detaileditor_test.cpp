/*
 * Drives the part II editors of the settlement report from launcher to database, checking the
 * grouped tree on screen and the rows stored in kveth.b0qtp2. Each test opens an editor through
 * withEditor, types amounts as a user would, and compares shown texts, group sums and cursor
 * position with what was typed. The fixture's helpers turn a path of labels or values into a model
 * index, which the tree view and the sums are then asked about. Stored values are read back by
 * SQL, mostly after the editor has closed. Pickers and message boxes are prepared before the click
 * that raises them.
 */
#include "settlementsessiontest.h"

#include "footerbar.h"
#include "groupedlinesmodel.h"
#include "tthemmucform.h"
#include "twzmemtablemodel.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTreeView>

namespace {

// Part II of B01.1 for TH01, quarter 1: the launcher makes the rows of 040041 for the ticked items 6000 and
// 6050; 7100 is added beforehand.
class DetailEditorTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        sql("SELECT kveth.pinsertb0qtp2('DV1', $1::int, 1, 'TH01', 'B011QT', '040', '041', '7100')");
    }
    // The group row whose path of labels is given, from the outermost.
    static QModelIndex group(TStatementEditor& ed, std::initializer_list<const char*> labels) {
        GroupedLinesModel* m = ed.Groups();
        const int labelColumn = ed.IndexOf(0, "khoan").column();
        // An invalid index is the root of the model, so the walk starts among the outermost groups
        // and goes one level deeper for each label.
        QModelIndex at;
        for (const char* label : labels) {
            QModelIndex found;
            // The first match ends the search, and IsGroup keeps a detail row with the same text
            // from being taken for a group.
            for (int r = 0; r < m->rowCount(at) && !found.isValid(); ++r)
                if (m->IsGroup(m->index(r, 0, at)) &&
                    m->data(m->index(r, labelColumn, at)).toString() == label)
                    found = m->index(r, 0, at);
            at = found;
        }
        return at;
    }
    // The group row of a path of group values ("100/7100": khoản 100, mục 7100).
    static QModelIndex groupOf(TStatementEditor& ed, const QString& path) {
        // Compares the raw group value instead of the caption, so "041/7100" first finds 041 and
        // then 7100 among its children. The path is needed because the same mục can stand under
        // several khoản.
        GroupedLinesModel* m = ed.Groups();
        QModelIndex at;
        for (const QString& value : path.split('/')) {
            QModelIndex found;
            for (int r = 0; r < m->rowCount(at) && !found.isValid(); ++r)
                if (m->IsGroup(m->index(r, 0, at)) && m->GroupValue(m->index(r, 0, at)) == value)
                    found = m->index(r, 0, at);
            at = found;
        }
        return at;
    }
    static QTreeView* tree(TStatementEditor& ed) { return qobject_cast<QTreeView*>(ed.GrdBaseDmView()); }
    static std::string sum(TStatementEditor& ed, std::initializer_list<const char*> labels,
                           const char* field) {
        // The sum comes back as display text, so expected values are written as the user sees
        // them: minus fifty is "(50)".
        return ed.Groups()->GroupSum(group(ed, labels), field).toDisplay({0, true, true});
    }
};

TEST_F(DetailEditorTest, EnterSkipsHeadingsAndCollapsedGroupsAndTheGroupsSumTheirRows) {
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.objectName(), "TVB0QTP2Form");
        // isExpanded() is also false for an invalid index, so the group has to be proved present
        // before the next check means anything.
        ASSERT_TRUE(group(ed, {"Khoản: 041", "Mục: 7100"}).isValid());
        EXPECT_FALSE(tree(ed)->isExpanded(group(ed, {"Khoản: 041", "Mục: 7100"}))) << "7100 is on the list";
        EXPECT_TRUE(tree(ed)->isExpanded(group(ed, {"Khoản: 041", "Mục: 6000"})));
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tiet"), "");
        EXPECT_EQ(ed.CurrentField(), "tong_ps");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6001"))
            << "the heading row 6000 takes no focus";
        type(ed, "100");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6003"));
        type(ed, "200");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6051"));
        // Brackets enter a negative amount: the line is stored as -50.00. The rows of 7100 follow
        // in the data but are hidden in their collapsed group, so Enter has nowhere further to go.
        type(ed, "(50)");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6051"))
            << "the last row shown keeps the cursor";
        EXPECT_EQ(sum(ed, {"Khoản: 041", "Mục: 6000"}, "tong_ps"), "300");
        EXPECT_EQ(sum(ed, {"Khoản: 041", "Mục: 6050"}, "tong_ps"), "(50)");
        // The khoản adds up its mục groups: 100 + 200 = 300 for 6000, less 50 for 6050, gives 250.
        // The footer reaches the same figure because 041 is the one khoản here.
        EXPECT_EQ(sum(ed, {"Khoản: 041"}, "tong_ps"), "250");
        EXPECT_EQ(ed.Footer()->Text(ed.IndexOf(0, "tong_ps").column()), "250");
        shoot(ed, "part2.png");

        ed.cxRadioGroup1->button(1)->click();
        EXPECT_FALSE(tree(ed)->isExpanded(group(ed, {"Khoản: 041"})));
        // Button 0 opens every group checked here, including 7100, which the list of collapsed
        // items had closed at the start; button 1 closes them.
        ed.cxRadioGroup1->button(0)->click();
        EXPECT_TRUE(tree(ed)->isExpanded(group(ed, {"Khoản: 041", "Mục: 7100"})));
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
    });
    EXPECT_EQ(scalar("SELECT tong_ps FROM kveth.b0qtp2 WHERE tieu_muc = '6051'"), "-50.00");
    EXPECT_EQ(count("kveth.b0qtp2"), 7) << "the launcher's call found its rows already made";
}

// The list names mục codes: a mục group on it starts collapsed, a khoản group never does (khoản 100 is not
// mục 7100).
TEST_F(DetailEditorTest, OnlyTheItemsOfTheListStartCollapsed) {
    // Puts 7100 under a second khoản whose own code, 100, is the tail of "7100". A search for the
    // code anywhere in the list's text would wrongly collapse that khoản.
    for (const char* item : {"6000", "7100"})
        sql(std::string("SELECT kveth.pinsertb0qtp2('DV1', $1::int, 1, 'TH01', 'B011QT', '130', '100', '") +
            item + "')");
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        const std::vector<std::pair<QString, bool>> cases = {{"041", true},       {"041/6000", true},
                                                             {"041/7100", false}, {"100", true},
                                                             {"100/6000", true},  {"100/7100", false}};
        for (const auto& [path, expanded] : cases) {
            const QModelIndex at = groupOf(ed, path);
            ASSERT_TRUE(at.isValid()) << path.toStdString();
            EXPECT_EQ(tree(ed)->isExpanded(at), expanded) << path.toStdString();
        }
        shoot(ed, "part2_collapsed.png");
    });
}

TEST_F(DetailEditorTest, AddingItemsSavesFirstThenMakesEveryTickedPairInOneRequest) {
    sql("INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, '07007', 'Mã sai')");
    auto pick = [](std::vector<const char*> classifications, std::vector<const char*> items) {
        // The picker is handled after pick() has returned, so both code lists are captured by
        // copy; references to the parameters would dangle.
        whenFormShows<TTHEMMUCForm>([=](TTHEMMUCForm& picker) {
            EXPECT_EQ(picker.windowTitle(), "Thêm mục");
            for (auto [list, codes] :
                 {std::pair{picker.ds1->DataSet(), classifications}, std::pair{picker.ds2->DataSet(), items}})
                for (const char* code : codes) {
                    ASSERT_TRUE(list->Locate("ma_hieu", {Value(code)})) << code;
                    // The tick goes to the row Locate has just made current, and takes the order
                    // Edit, set, Post to be stored in the list.
                    list->Edit();
                    list->SetFieldValue("chk", Value(1));
                    list->Post();
                }
            picker.btChapNhan->click();
        });
    };
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "100");
        // 6000 and 6050 come ticked from the catalogue.
        pick({"070071"}, {"7100"});
        ed.findChild<QPushButton*>("btThemMuc")->click();
        // Read while the editor is still open and before btChapNhan is used, which proves that the
        // button for adding items stored the typed 100 itself.
        EXPECT_EQ(
            scalar("SELECT tong_ps FROM kveth.b0qtp2 WHERE tieu_muc = '6001' AND loai_khoan = '040041'"),
            "100.00");
        EXPECT_TRUE(group(ed, {"Khoản: 071", "Mục: 6000"}).isValid()) << "the new rows are read again";
        EXPECT_FALSE(tree(ed)->isExpanded(group(ed, {"Khoản: 071", "Mục: 7100"})));
        // 6001 now stands under both 040041 and 070071; the 100 typed before the reload must still
        // be shown.
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tong_ps"), "100");

        MsgBoxRecorder messages;
        // Mixes 040042 with the five-digit code inserted above. No items are named, since the ones
        // ticked in the catalogue are enough to form pairs.
        pick({"040042", "07007"}, {});
        ed.findChild<QPushButton*>("btThemMuc")->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_NE(messages.requests[0].text.indexOf("không hợp lệ"), -1);
    });
    // count() takes whatever may follow FROM, so a condition can be appended to the table name.
    // The seven rows cover 6000, 6050 and 7100 with their headings.
    EXPECT_EQ(count("kveth.b0qtp2 WHERE loai_khoan = '070071'"), 7);
    EXPECT_EQ(count("kveth.b0qtp2 WHERE loai_khoan = '040042'"), 0)
        << "a refused pair adds none of the others";
}

TEST_F(DetailEditorTest, B011aAddsTheEarlierQuartersToThePeriodAndWritesAtOnce) {
    for (int q : {1, 2})
        sql("SELECT kveth.pinsertb0qtp2('DV1', $1::int, " + std::to_string(q) +
            ", 'TH01', 'B011AQT', '040', '041', NULL)");
    // Gives each earlier quarter its own amount, 10 for quarter 1 and 20 for quarter 2, so a
    // quarter left out or counted twice would show in the total.
    sql("UPDATE kveth.b0qtp2 SET tong_ps = qui * 10 WHERE ma_bc = 'B011AQT' AND tieu_muc = '6001'");
    withEditor("TVB012QTP20Form", "B011AQT", 3, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.GrdBaseDmView()
                      ->model()
                      ->headerData(ed.IndexOf(0, "tong_ps").column(), Qt::Horizontal)
                      .toString(),
                  "Trong kỳ");
        type(ed, "5");
        EXPECT_EQ(ed.CurrentField(), "tong_lk");
        MsgBoxRecorder no(MsgResult::No);
        ed.findChild<QPushButton*>("cxButton2")->click();
        EXPECT_EQ(no.requests.at(0).text, "Có chắc chắn chuyển số lũy kế không?");
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tong_lk"), "");
        // This recorder takes over the answers while the first one is still alive. The same
        // question is now answered Yes, and the total becomes 10 + 20 + 5 = 35.
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.findChild<QPushButton*>("cxButton2")->click();
        EXPECT_EQ(yes.requests.size(), 1u) << "written at once, without a completion message";
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tong_lk"), "35");
    });
    // Nothing pressed btChapNhan, so the typed 5 was stored along with the total. In SQL a null on
    // either side would make the whole joined text null.
    EXPECT_EQ(
        scalar("SELECT tong_ps || '/' || tong_lk FROM kveth.b0qtp2 WHERE qui = 3 AND tieu_muc = '6001'"),
        "5.00/35.00");

    // Quarters 2 and 3 hold amounts by now, so a result of 10 also shows that later quarters are
    // left out.
    withEditor("TVB012QTP20Form", "B011AQT", 1, "TH01", [&](TSettlementEditor& ed) {
        MsgBoxRecorder yes(MsgResult::Yes);
        ed.findChild<QPushButton*>("cxButton2")->click();
        EXPECT_EQ(shown(ed, "tieu_muc", "6001", "tong_lk"), "10") << "no earlier quarter: the period itself";
    });
}

} // namespace
