#include "settlementsessiontest.h"

#include "footerbar.h"
#include "groupedlinesmodel.h"
#include "tthemmucform.h"
#include "twzmemtablemodel.h"

#include <QTreeView>

namespace {

// B07 of TH01: revenue items 1050 (sub-items 1052, 1053) and 1051 (sub-item 1054), both ticked, and 1100
// (sub-item 1101) not ticked.
class B07EditorsTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        // ma_hieu1 ties a sub-item to its item and is null on the items themselves. The codes are
        // interleaved on purpose: 1051 is an item although 1052 belongs to 1050, so grouping by
        // number range would go wrong.
        sql("INSERT INTO kveth.dmmucthu(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet, chk) VALUES "
            "('DV1', $1, '1050', 'Phí thẩm định', NULL, 'K', 1), ('DV1', $1, '1052', 'Thẩm định hồ sơ', "
            "'1050', "
            "'C', 0), ('DV1', $1, '1053', 'Thẩm định dự án', '1050', 'C', 0), ('DV1', $1, '1051', 'Phí cấp "
            "phép', NULL, 'K', 1), ('DV1', $1, '1054', 'Cấp giấy phép', '1051', 'C', 0), "
            "('DV1', $1, '1100', 'Lệ phí', NULL, 'K', 0), ('DV1', $1, '1101', 'Lệ phí trước bạ', '1100', "
            "'C', 0)");
    }
    // Walks down one level for each part of the path, starting from the invalid index that stands
    // for the root. Lines that are not groups are passed over. If the last part is not found the
    // result is invalid, which lets a test ask whether a group exists.
    static QModelIndex group(TStatementEditor& ed, const QString& path) {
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
    static std::string sum(TStatementEditor& ed, const QString& path, const char* field) {
        return ed.Groups()->GroupSum(group(ed, path), field).toDisplay({0, true, true});
    }
    static std::string footer(TStatementEditor& ed, const char* field) {
        return ed.Footer()->Text(ed.IndexOf(0, field).column()).toStdString();
    }
};

TEST_F(B07EditorsTest, PartOneMakesItsRowsKeepsItsTotalsAndGroupsTheRevenueItems) {
    withEditor("TVB071QT0Form", "B071QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.objectName(), "TVB071QTForm");
        ASSERT_NE(ed.FrozenView(), nullptr) << "the MLNS band stays at the left";
        auto* tree = qobject_cast<QTreeView*>(ed.GrdBaseDmView());
        // The collapsed 1050 hides 1052 and 1053, which is why the cursor starts at 1054, the only
        // sub-item of the open 1051.
        EXPECT_FALSE(tree->isExpanded(group(ed, "041/1050"))) << "1050 is on the revenue list";
        EXPECT_TRUE(tree->isExpanded(group(ed, "041/1051")));
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "1054"))
            << "headings and collapsed rows skipped";
        EXPECT_EQ(ed.CurrentField(), "cot07");
        for (const char* amount : {"100", "50", "20", "5"})
            type(ed, amount);
        // cot06 adds the four amounts: 100 + 50 + 20 + 5 = 175. The next three give cot17 as 10 +
        // 100 - 120 = -10.
        EXPECT_EQ(shown(ed, "tieu_muc", "1054", "cot06"), "175");
        type(ed, "10");
        type(ed, "100");
        type(ed, "120");
        EXPECT_EQ(shown(ed, "tieu_muc", "1054", "cot17"), "(10)");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "1054")) << "the last row keeps the cursor";
        // COT09 is taken into the total at once.
        ed.GoToRow(rowOf(ed, "tieu_muc", "1054"));
        for (const char* amount : {"100", "50", "30"})
            type(ed, amount);
        EXPECT_EQ(shown(ed, "tieu_muc", "1054", "cot06"), "185");
        EXPECT_EQ(sum(ed, "041/1051", "cot06"), "185");
        EXPECT_EQ(sum(ed, "041", "cot17"), "(10)");
        EXPECT_EQ(footer(ed, "cot06"), "185");
        // The maximized state has to go first for the new size to hold, and the pending events lay
        // the form out before the picture is taken.
        ed.setWindowState(Qt::WindowNoState);
        ed.resize(1500, 560);
        QCoreApplication::processEvents();
        screenshot(ed, "b07_part1.png");

        // The handler is set up before the click that opens the picker. It ticks one
        // classification in ds1 and one revenue item in ds2, posts each tick, and accepts.
        whenFormShows<TTHEMMUCForm>([](TTHEMMUCForm& picker) {
            for (auto [list, code] :
                 {std::pair{picker.ds1->DataSet(), "070071"}, std::pair{picker.ds2->DataSet(), "1100"}}) {
                ASSERT_TRUE(list->Locate("ma_hieu", {Value(code)})) << code;
                list->Edit();
                list->SetFieldValue("chk", Value(1));
                list->Post();
            }
            picker.btChapNhan->click();
        });
        ed.findChild<QPushButton*>("btThemMuc")->click();
        EXPECT_TRUE(group(ed, "071/1100").isValid()) << "revenue items are picked, and read again";
        EXPECT_EQ(shown(ed, "tieu_muc", "1054", "cot06"), "185") << "saved before the rows were made";
    });
    EXPECT_EQ(scalar("SELECT cot06 || '/' || cot17 FROM kveth.b071qt WHERE tieu_muc = '1054'"),
              "185.00/-10.00");
    // The picked 1100 is not added here: it joins only the classification picked along with it,
    // which gets these same five rows plus 1100 and 1101.
    EXPECT_EQ(count("kveth.b071qt WHERE loai_khoan = '040041'"), 5) << "two headings and three sub-items";
    EXPECT_EQ(count("kveth.b071qt WHERE loai_khoan = '070071'"), 7) << "1050, 1051 ticked and 1100 picked";
}

TEST_F(B07EditorsTest, PartTwoKeyedLineByLineWithItsFooter) {
    withEditor("TVB072QT0Form", "B072QT", 2, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.CurrentField(), "cot11");
        EXPECT_EQ(shown(ed, "ma_muc", "01", "ten_ct"), "Phí");
        type(ed, "10");
        type(ed, "100");
        type(ed, "120");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "ma_muc", "02"));
        EXPECT_EQ(ed.CurrentField(), "cot11") << "Enter in COT15 goes to the next line's COT11";
        type(ed, "5");
        EXPECT_EQ(shown(ed, "ma_muc", "01", "cot17"), "(10)");
        EXPECT_EQ(footer(ed, "cot17"), "(5)");
        EXPECT_EQ(footer(ed, "cot11"), "15");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messages.requests.at(0).text, "Đã thực hiện xong");
    });
    EXPECT_EQ(
        scalar("SELECT string_agg(ma_muc || ':' || coalesce(cot17::text, '-'), ',' ORDER BY ma_muc) FROM "
               "kveth.b072qt WHERE qui = 2"),
        "01:-10.00,02:5.00,03:-");
}

} // namespace
