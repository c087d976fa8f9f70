// The settlement forms on the catalogues a new installation gives, and what they say when a catalogue they
// need holds nothing: the standard sub-items take figures; an empty catalogue or an item without sub-items
// is named, and F5 opens the catalogue to fill.
#include "settlementsessiontest.h"

#include "cataloguecommands.h"
#include "catalogueopener.h"
#include "commandregistry.h"
#include "groupedlinesmodel.h"
#include "neededcatalogue.h"
#include "tthemmucform.h"
#include "twzdblookupform.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QButtonGroup>

namespace {

// The year of DV1 as a new installation makes it: the standard expense items of the first year, the standard
// revenue items the structure update adds, and of the unit's own only its schools and classifications.
class NeededCatalogueTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        CommandRegistry commands; // as the program starts: F5 opens the real catalogue forms
        RegisterCatalogueCommands(commands);
        sql("DELETE FROM kveth.dmmucchi WHERE ma_dv2 = 'DV1'");
        sql("DELETE FROM kveth.dmmucthu WHERE ma_dv2 = 'DV1'");
        sql("SELECT kveth.pnammoi('DV1', $1::int)");
        sql("SELECT kveth.pcheckchuan('DV1', $1::int)");
    }
    void TearDown() override {
        SetCatalogueOpener({});
        SettlementSessionTest::TearDown();
    }
    QString year() const { return QString::fromStdString(year_); }

    // Ticks classifications and items in the next "Thêm mục" picker and accepts it; leaves it when one of
    // them is not there.
    static void pick(std::vector<const char*> classifications, std::vector<const char*> items) {
        whenFormShows<TTHEMMUCForm>([=](TTHEMMUCForm& picker) {
            bool all = true;
            for (auto [list, codes] :
                 {std::pair{picker.ds1->DataSet(), classifications}, std::pair{picker.ds2->DataSet(), items}})
                for (const char* code : codes) {
                    if (!list->Locate("ma_hieu", {Value(code)})) {
                        ADD_FAILURE() << code << " is not offered";
                        all = false;
                        continue;
                    }
                    list->Edit();
                    list->SetFieldValue("chk", Value(1));
                    list->Post();
                }
            (all ? picker.btChapNhan : picker.btHuyBo)->click();
        });
    }
    // Runs `action` once a modal window of that object name is up.
    static void whenWindowNamed(const char* name, std::function<void(QWidget&)> action) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, name = QString::fromLatin1(name), action] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->objectName() != name)
                return;
            poll->deleteLater();
            action(*modal);
        });
        poll->start(10);
    }
    // The catalogue form of that name, once up, gets `row` (as the user would enter it) and is left.
    void fillWhenShown(const char* form, std::string row) {
        whenWindowNamed(form, [this, row](QWidget& w) {
            sql(row);
            static_cast<QDialog&>(w).reject();
        });
    }
    static std::vector<QString> texts(const MsgBoxRecorder& boxes) {
        std::vector<QString> out;
        for (const auto& r : boxes.requests)
            out.push_back(r.text);
        return out;
    }
};

TEST_F(NeededCatalogueTest, TheStandardSubItemsTakeFiguresInPartTwoAndB07) {
    MsgBoxRecorder boxes;
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        EXPECT_FALSE(ed.IndexOf(0, "tieu_muc").isValid()) << "no item is ticked in a new catalogue";
        pick({"070071"}, {"6000", "6500"});
        ed.findChild<QPushButton*>("btThemMuc")->click();
        showActive(ed);
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6001"))
            << "the item's heading takes no figure";
        type(ed, "1500000");
        EXPECT_EQ(ed.CurrentTableRow(), rowOf(ed, "tieu_muc", "6002"));
        ed.GoToRow(rowOf(ed, "tieu_muc", "6501"));
        type(ed, "250000");
        shoot(ed, "part2_standard_items.png");
        ed.btChapNhan->click();
    });
    EXPECT_EQ(scalar("SELECT string_agg(coalesce(tieu_muc, '-') || ':' || coalesce(tong_ps::text, ''), ',' "
                     "ORDER BY muc, tieu_muc NULLS FIRST) FROM kveth.b0qtp2 WHERE muc = '6000'"),
              "-:,6001:1500000.00,6002:,6003:,6049:");
    EXPECT_EQ(scalar("SELECT tong_ps FROM kveth.b0qtp2 WHERE tieu_muc = '6501'"), "250000.00");

    withEditor("TVB071QT0Form", "B071QT", 1, "TH01", [&](TSettlementEditor& ed) {
        pick({"070071"}, {"4900"});
        ed.findChild<QPushButton*>("btThemMuc")->click();
        showActive(ed);
        ed.cxRadioGroup1->button(0)->click(); // 4900 is on the list of groups that start collapsed
        ed.GoToRow(rowOf(ed, "tieu_muc", "4902"));
        type(ed, "100");
        EXPECT_EQ(shown(ed, "tieu_muc", "4902", "cot06"), "100");
        ed.btChapNhan->click();
    });
    EXPECT_EQ(scalar("SELECT cot06 FROM kveth.b071qt WHERE tieu_muc = '4902'"), "100.00");
    EXPECT_EQ(texts(boxes), (std::vector<QString>{"Đã thực hiện xong", "Đã thực hiện xong"}));
}

// B06.1 part II has no item picker: on a new catalogue, where no item is ticked, the launcher makes every
// item with its sub-items; with the expense items emptied the editor names that catalogue.
TEST_F(NeededCatalogueTest, B061PartTwoStartsWithEveryItemAndNamesAnEmptyCatalogue) {
    MsgBoxRecorder boxes;
    withEditor("TVB061BH20Form", "B061BH2", 0, "TH01", [&](TSettlementEditor& ed) {
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(boxes), std::vector<QString>{});
        EXPECT_EQ(ed.Groups()->GroupLabel(0), "Mục: 6000 - Tiền lương");
        ed.GoToRow(rowOf(ed, "tieu_muc", "6001"));
        type(ed, "900000");
        ed.btChapNhan->click();
    });
    EXPECT_EQ(count("kveth.b061bh2 WHERE tieu_muc IS NULL"),
              count("kveth.dmmucchi WHERE ma_dv2 = 'DV1' AND nam = $1 AND ma_hieu1 IS NULL"))
        << "every top-level item has its heading row";
    EXPECT_EQ(scalar("SELECT so_ps FROM kveth.b061bh2 WHERE tieu_muc = '6001'"), "900000.00");

    sql("DELETE FROM kveth.dmmucchi WHERE ma_dv2 = 'DV1'");
    boxes.requests.clear();
    withEditor("TVB061BH20Form", "B061BH2", 1, "TH01", [&](TSettlementEditor&) {
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(boxes), std::vector<QString>{"Danh mục mục chi năm " + year() +
                                                     " chưa có mục nào.\rHãy nhập danh mục này rồi mở lại "
                                                     "báo cáo."});
    });
}

// An item without sub-items is named when the editor shows it; F5 in the picker's item list opens the
// expense items, and the item picked again gets the sub-item entered there, which takes the figure.
TEST_F(NeededCatalogueTest, AnItemWithoutSubItemsIsNamedAndF5OpensTheItemCatalogue) {
    sql("DELETE FROM kveth.dmmucchi WHERE ma_dv2 = 'DV1' AND ma_hieu1 = '6050'");
    sql("UPDATE kveth.dmmucchi SET chk = 1 WHERE ma_dv2 = 'DV1' AND ma_hieu IN ('6000', '6050')");
    MsgBoxRecorder boxes;
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        QCoreApplication::processEvents();
        ASSERT_EQ(texts(boxes),
                  std::vector<QString>{"Mục 6050 chưa có tiểu mục nên chưa nhập được số liệu.\rHãy nhập tiểu "
                                       "mục vào Danh mục mục chi năm " +
                                       year() +
                                       " (trong cửa sổ Thêm mục, bấm F5 ở danh sách mục để mở danh mục), rồi "
                                       "chọn lại mục này."});
        EXPECT_EQ(boxes.modalWindows.front(), ed.objectName()) << "said over the editor";
        boxes.requests.clear();
        bool refreshed = false;
        whenFormShows<TTHEMMUCForm>([&](TTHEMMUCForm& picker) {
            showActive(picker);
            picker.GrdMuc->setFocus();
            fillWhenShown("DMMUCCHIFORM",
                          "INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, "
                          "chitiet) VALUES ('DV1', $1, '6051', 'Tiền công hợp đồng', '6050', 'C')");
            EXPECT_TRUE(picker.ds1->DataSet()->Locate("ma_hieu", {Value("040041")}));
            picker.ds1->DataSet()->Edit();
            picker.ds1->DataSet()->SetFieldValue("chk", Value(1));
            picker.ds1->DataSet()->Post();
            pressKey(picker, Qt::Key_F5);
            TWzKbmMemTable* items = picker.ds2->DataSet();
            EXPECT_TRUE(items->Locate("ma_hieu", {Value("6050")})) << "the items are read again";
            EXPECT_TRUE(picker.ds1->DataSet()->Locate("ma_hieu", {Value("040041")}));
            refreshed = picker.ds1->DataSet()->FieldByName("chk").asText() == "1";
            items->Edit();
            items->SetFieldValue("chk", Value(1));
            items->Post();
            picker.btChapNhan->click();
        });
        ed.findChild<QPushButton*>("btThemMuc")->click();
        EXPECT_TRUE(refreshed) << "the ticks of the list stay";
        EXPECT_EQ(texts(boxes), std::vector<QString>{}) << "every item has its sub-items now";
        showActive(ed);
        ed.GoToRow(rowOf(ed, "tieu_muc", "6051"));
        type(ed, "70");
        ed.btChapNhan->click();
    });
    EXPECT_EQ(scalar("SELECT tong_ps FROM kveth.b0qtp2 WHERE tieu_muc = '6051'"), "70.00");
}

// No classification at all: "Thêm mục" says which catalogue to fill and F5 in the classification list opens
// it; a part-I pivot, whose columns are the classifications it opens with, says so on showing.
TEST_F(NeededCatalogueTest, AnEmptyClassificationCatalogueIsNamed) {
    sql("DELETE FROM kveth.dmlk WHERE ma_dv2 = 'DV1'");
    MsgBoxRecorder boxes;
    withEditor("TVB0QTP20Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        whenFormShows<TTHEMMUCForm>([&](TTHEMMUCForm& picker) {
            EXPECT_TRUE(picker.ds1->DataSet()->IsEmpty());
            showActive(picker);
            picker.GrdLK->setFocus();
            fillWhenShown("DMLKForm",
                          "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, "
                          "'070071', 'Giáo dục')");
            pressKey(picker, Qt::Key_F5);
            EXPECT_TRUE(picker.ds1->DataSet()->Locate("ma_hieu", {Value("070071")}));
            picker.btHuyBo->click();
        });
        ed.findChild<QPushButton*>("btThemMuc")->click();
    });
    ASSERT_FALSE(boxes.requests.empty());
    EXPECT_EQ(boxes.requests[0].text,
              "Danh mục loại, khoản năm " + year() +
                  " chưa có loại khoản nào.\rTrong cửa sổ Thêm mục, bấm F5 ở danh sách "
                  "cần nhập để mở danh mục.");

    sql("DELETE FROM kveth.dmlk WHERE ma_dv2 = 'DV1'");
    boxes.requests.clear();
    const QString noColumns = "Danh mục loại, khoản năm " + year() +
                              " chưa có loại khoản nào.\rHãy nhập danh mục này rồi mở lại báo cáo.";
    withEditor("TvB0QT0Form", "B011QT", 1, "TH01", [&](TSettlementEditor& ed) {
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(boxes), std::vector<QString>{noColumns});
        ed.findChild<QPushButton*>("btThemMuc")->click();
        EXPECT_EQ(texts(boxes), (std::vector<QString>{noColumns, noColumns})) << "and no empty picker";
    });
}

// A launcher's code box over an empty catalogue names it when left; F5 opens it, then the pick list.
TEST_F(NeededCatalogueTest, ALauncherBoxOverAnEmptyCatalogueNamesItAndF5OpensIt) {
    struct Case {
        const char* launcher;
        const char* maBc;
        bool unitBox;
        const char* emptied;
        QString message;
    };
    const QString f5 = "\rBấm F5 để mở danh mục và nhập.";
    // The unit catalogue last: the other launchers need its unit.
    const std::vector<Case> cases = {
        {"TVB014P20Form", "B014QT", false, "kveth.dmmucthu",
         "Danh mục mục thu năm " + year() + " chưa có mục chi tiết (phí, lệ phí) nào." + f5},
        {"TVB018P10Form", "B018QT", false, "kveth.dmnkpk",
         "Danh mục nguồn kinh phí năm " + year() + " chưa có nguồn kinh phí khác chi tiết nào." + f5},
        {"TVB0QTP20Form", "B011QT", true, "kveth.dmdv",
         "Danh mục đơn vị năm " + year() + " chưa có đơn vị nào." + f5},
    };
    MsgBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher);
        sql(std::string("DELETE FROM ") + c.emptied + " WHERE ma_dv2 = 'DV1'");
        dm_->OpenDmdv();
        TSettlementLauncher launcher(launcherProfile(c.launcher));
        launcher.VMA_BC = c.maBc;
        launcher.txtMA_DV2->setText(c.unitBox ? "" : "TH01");
        showActive(launcher);
        QLineEdit* box = c.unitBox ? launcher.txtMA_DV2 : launcher.txtMA_DT;
        box->setFocus();
        QCoreApplication::processEvents();
        boxes.requests.clear();
        launcher.spnQui->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(boxes), std::vector<QString>{c.message});
        EXPECT_EQ(QApplication::focusWidget(), box) << "back to the box";
    }

    // F5 in the unit box: the unit catalogue, then the pick list with what was entered there.
    TSettlementLauncher launcher(launcherProfile("TVB0QTP20Form"));
    showActive(launcher);
    launcher.txtMA_DV2->setFocus();
    boxes.requests.clear();
    fillWhenShown(
        "DMDVForm",
        "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, 'TH03', 'Trường mới')");
    QString offered;
    whenFormShows<TWzDbLookupForm>([&](TWzDbLookupForm& list) {
        const QAbstractItemModel* rows = list.GrdLookupDBTableView1->model();
        for (int c = 0; c < rows->columnCount(); ++c)
            offered += rows->index(0, c).data().toString() + ' ';
        list.cxButton1->click();
    });
    pressKey(launcher, Qt::Key_F5);
    EXPECT_TRUE(offered.contains("TH03 ")) << offered.toStdString();
    EXPECT_EQ(launcher.txtMA_DV2->text(), "TH03");
    EXPECT_EQ(launcher.txtTen_DV2->text(), "Trường mới");
    EXPECT_TRUE(boxes.requests.empty());
}

} // namespace
