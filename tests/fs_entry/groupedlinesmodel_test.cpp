/*
 * Puts a few expense lines through the grouping model and reads back the texts of its groups,
 * tooltip and footer. An in-memory table feeds TWzMemTableModel, which feeds GroupedLinesModel;
 * the groups nest by khoan and then by muc. After NameGroupsByHeading, a muc group takes its name
 * from the ten_ct of its line whose tieu_muc is null.
 */
#include "groupedlinesmodel.h"
#include "qtapp.h"
#include "testfields.h"
#include "twzmemtablemodel.h"

#include <gtest/gtest.h>

namespace {

// Part II lines as the server makes them: each item's heading line (no sub-item) carries the item's name.
std::unique_ptr<TWzKbmMemTable> partTwoLines() {
    auto table = std::make_unique<TWzKbmMemTable>();
    const Value none;
    table->LoadRows({field("khoan"), field("muc"), field("tieu_muc"), field("ten_ct"),
                     field("tong_ps", ValueType::Decimal)},
                    {{"041", "6000", none, "Tiền lương", none},
                     {"041", "6000", "6001", "Lương ngạch bậc", Value(Decimal::fromInt64(100))},
                     {"041", "6050", "6051", "Tiền công hợp đồng", none}, // no heading line: the code alone
                     {"041", "7100", none, " ", none},                    // a heading without a name
                     {"042", "6000", none, "Tiền lương", none}});
    return table;
}

} // namespace

TEST(GroupedLinesModel, AnItemGroupIsNamedByItsHeadingLineBesideItsCode) {
    ensureQtApp();
    auto table = partTwoLines();
    // Each layer is handed a pointer to the one before, so table, source and model are declared in
    // that order and destroyed in reverse.
    TWzMemTableModel source;
    source.SetDataSet(table.get());
    GroupedLinesModel model(&source, {{"khoan", "Khoản"}, {"muc", "Mục"}}, {"tong_ps"}, true);
    model.NameGroupsByHeading("tieu_muc", "ten_ct");
    const int label = table->FindField("khoan");
    auto text = [&](const QModelIndex& index) {
        // Group labels stand in the khoan column, so the index is first moved there, whichever
        // column it came from.
        return model.data(index.sibling(index.row(), label)).toString();
    };

    const QModelIndex khoan = model.index(0, 0);
    EXPECT_EQ(text(khoan), "Khoản: 041") << "a khoản has no heading line of its own";
    const std::vector<QString> items = {"Mục: 6000 - Tiền lương", "Mục: 6050", "Mục: 7100"};
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        EXPECT_EQ(text(model.index(i, 0, khoan)), items[static_cast<std::size_t>(i)]);
    const QModelIndex salaries = model.index(0, 0, khoan);
    EXPECT_EQ(model.data(salaries.sibling(salaries.row(), label), Qt::ToolTipRole).toString(),
              "Mục: 6000 - Tiền lương")
        << "read whole where the column cuts it";
    // The footer is the last child of its group, hence row rowCount - 1.
    const QModelIndex footer = model.index(model.rowCount(salaries) - 1, 0, salaries);
    ASSERT_TRUE(model.IsFooter(footer));
    EXPECT_EQ(text(footer), "Cộng Mục: 6000 - Tiền lương");
    EXPECT_EQ(text(model.index(0, 0, model.index(1, 0))), "Mục: 6000 - Tiền lương");
}
