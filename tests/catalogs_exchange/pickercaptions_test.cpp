/*
 * Logs on through CatalogueSession and checks what the user reads in the lists: headings that are
 * captions, not column names, and codes shown by their meaning. One test goes through the data
 * module's queries directly. The others open the unit list from the form's navigator, collect
 * texts while the list is up, and compare them after it has closed.
 */
#include "cataloguesession.h"
#include "fieldcaptions.h"
#include "tcatalogueeditform.h"
#include "tdbwznavigator.h"
#include "tviewtimform.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

namespace {

// The shared queries of the data module are the sources of every catalogue list and pick list.
class PickerCaptions : public CatalogueSession {
protected:
    // $1 is filled with the current year, the one the session works in. The kind 2 is the code
    // that the last test expects to see as a name.
    void seed() override {
        exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ten_rg, ma_khoi, loai_dv) VALUES "
             "('DV1', $1, 'DV3', 'BỆNH VIỆN TỈNH', 'BVT', 'K2', 2)");
    }
};

} // namespace

TEST_F(PickerCaptions, NoPickerOrListShowsADatabaseColumnNameAsItsHeading) {
    for (TWzClientQuery* query : dm_->Queries()) {
        // Creating a year is a call, not a list.
        if (query == &dm_->pdNAMMOI)
            continue;
        // Closed first, so that Fetch runs the statement anew even if the query was already open.
        query->Close();
        ASSERT_NO_THROW(query->Fetch()) << query->Statement();
        TWzMemTableModel model;
        model.SetDataSet(query);
        for (int column = 0; column < model.columnCount(); ++column) {
            // The model's columns and the field definitions share one order, so the same index
            // serves both.
            const FieldDef& field = query->FieldDefs()[static_cast<std::size_t>(column)];
            if (!field.visible)
                continue;
            const QString heading = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // Compared in lower case, so a column name that differs only in its capitals still
            // counts as a raw name.
            EXPECT_NE(heading.toLower(), QString::fromStdString(field.name).toLower())
                << query->Statement() << ": " << field.name;
        }
        query->Close();
    }
}

TEST_F(PickerCaptions, TheUnitListIsNamedAfterItsCatalogue) {
    TDMDVForm form;
    showActive(form);
    QString title;
    QStringList headings;
    // Closes whatever window appears, even one of another kind, so the click below returns; the
    // empty title then fails the test.
    whenModalShows([&](QWidget& modal) {
        if (auto* list = qobject_cast<TViewTimForm*>(&modal)) {
            title = list->windowTitle();
            // Hidden fields are left out, because only headings the user can see matter.
            for (int c = 0; c < list->dsSrc1->columnCount(); ++c)
                if (list->dsSrc1->DataSet()->FieldDefs()[static_cast<std::size_t>(c)].visible)
                    headings << list->dsSrc1->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        modal.close();
    });
    form.DBWZNavigator1->GetButtons(nbList)->click();
    EXPECT_EQ(title, "Danh mục đơn vị");
    EXPECT_TRUE(headings.contains("Năm")) << headings.join(",").toStdString();
    EXPECT_TRUE(headings.contains("Mã khối")) << headings.join(",").toStdString();
    EXPECT_FALSE(headings.contains("ma_cbql", Qt::CaseInsensitive));
}

TEST_F(PickerCaptions, TheUnitListShowsTheKindOfUnitByItsName) {
    TDMDVForm form;
    showActive(form);
    QString kind;
    int alignment = 0;
    whenModalShows([&](QWidget& modal) {
        if (auto* list = qobject_cast<TViewTimForm*>(&modal)) {
            // FieldColumn finds the column by field name, so the test does not depend on the order
            // of the columns.
            const QModelIndex cell = list->GrdView1->model()->index(0, list->dsSrc1->FieldColumn("LOAI_DV"));
            kind = cell.data().toString();
            alignment = cell.data(Qt::TextAlignmentRole).toInt();
            if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR")) {
                modal.resize(1500, 300); // every column in sight
                screenshot(modal, "unit_list.png");
            }
        }
        modal.close();
    });
    // Returns after the list has closed, so `kind` and `alignment` are filled by the next line. If
    // no list came up they keep their starting values and both checks fail.
    form.DBWZNavigator1->GetButtons(nbList)->click();
    EXPECT_EQ(kind, "Sự nghiệp y tế");
    EXPECT_TRUE(alignment & Qt::AlignLeft) << "a name, not a number";
}
