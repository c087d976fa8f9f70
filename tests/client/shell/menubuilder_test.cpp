/*
 * Follows menu rows from data set to screen: rows and grants are read from tables, a visibility
 * object decides which rows a user sees, and Build turns the flat id/parent list into a tree that
 * Search then walks. Most tests share one sample menu and compare the tree as a single line of
 * text, so order, nesting and separators are checked together. Changing a sample row therefore
 * shifts the expected texts of several tests.
 */
#include "menubuilder.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The parent id is optional because a top-level row has none. The member name is derived from the
// id, so 108020 gives "mn108020"; fields not set here keep the defaults of MenuRow.
MenuRow row(qint64 id, std::optional<qint64> pid, const QString& caption, int baseright = 0,
            int khongsd = 0) {
    MenuRow r;
    r.id = id;
    r.pid = pid;
    r.caption = caption;
    r.baseright = baseright;
    r.khongsd = khongsd;
    r.mnname = QStringLiteral("mn%1").arg(id);
    return r;
}

// A small menu: two top-level menus, a sub-menu with third-level items, separators, an unused branch.
std::vector<MenuRow> sampleMenu() {
    // The two top-level rows stand in reverse order of id on purpose: the expected trees begin
    // with 100000, so the order must come from Build and not from the input.
    std::vector<MenuRow> rows = {
        row(200000, std::nullopt, "Báo cáo tài chính"),
        row(100000, std::nullopt, "Hệ thống"),
        row(101000, 100000, "Vào chương trình", 1),
        row(102998, 100000, "-"),
        row(102999, 100000, " - "),
        row(103000, 100000, "Quản lý người sử dụng"),
        row(108000, 100000, "Năm làm việc"),
        row(108010, 108000, "Chọn năm làm việc"),
        row(108020, 108000, "Tạo năm làm việc mới"),
        row(108999, 100000, "-"),
        row(109000, 100000, "Sao lưu dữ liệu"),
        row(110000, 100000, "Phục hồi dữ liệu", 0, 1),
        row(110010, 110000, "Con của mục không dùng", 1),
        row(113999, 100000, "-"),
        row(114000, 100000, "Kết thúc làm việc", 1),
        row(114999, 100000, "-"),
        row(201000, 200000, "Nhận số liệu báo cáo từ đơn vị"),
    };
    // Index 2 is row 101000, which has baseright 1. Ordinary users still see it in the expected
    // trees, so baseright is enough even when enabled is 0. The index depends on the order above:
    // a row inserted before it would move the change to another item.
    rows[2].enabled = 0;
    return rows;
}

// Each node as "caption" with a leading "|" when a separator stands before it, children in brackets.
std::string shape(const std::vector<MenuNode>& level) {
    std::string text;
    for (const MenuNode& n : level) {
        // Tested on the text so far, so the comma goes between siblings only; each nested call
        // starts with its own empty text.
        if (!text.empty())
            text += ", ";
        if (n.beginGroup)
            text += "|";
        text += n.row.caption.trimmed().toStdString();
        // Decided by the flag and not by the children, so a sub-menu left in the tree with nothing
        // in it would show up as "[]".
        if (n.isSubMenu)
            text += "[" + shape(n.children) + "]";
    }
    return text;
}

struct VisibilityCase {
    const char* who;
    bool administrator;
    // A grant is an item's id followed by its parent's id. The parent is what lets {108020,
    // 108000} bring sub-menu 108000 into view.
    std::vector<MenuVisibility::Grant> grants;
    std::string expected;
};

TEST(MenuBuilder, WhoSeesWhat) {
    // For the administrator, the neighbouring separators 102998 and 102999 give a single bar
    // before the next item, and 114999 gives none because nothing follows it. With only 108020
    // granted, 103000 is hidden and takes the bar with it, so 108000 appears without one.
    const std::vector<VisibilityCase> cases = {
        {"administrator",
         true,
         {},
         "Hệ thống[Vào chương trình, |Quản lý người sử dụng, Năm làm việc[Chọn năm làm việc, Tạo năm làm "
         "việc "
         "mới], |Sao lưu dữ liệu, |Kết thúc làm việc], Báo cáo tài chính[Nhận số liệu báo cáo từ đơn vị]"},
        // Top level and the rows open to all; the separator before the hidden item is used up by it; a
        // top-level menu with nothing in it is not shown.
        {"ordinary user without rights", false, {}, "Hệ thống[Vào chương trình, |Kết thúc làm việc]"},
        // A granted third-level item brings its sub-menu along, without the sub-menu's other items.
        {"user granted a third-level item",
         false,
         {{108020, 108000}},
         "Hệ thống[Vào chương trình, Năm làm việc[Tạo năm làm việc mới], |Kết thúc làm việc]"},
        {"user granted second-level items",
         false,
         {{103000, 100000}, {201000, 200000}},
         "Hệ thống[Vào chương trình, |Quản lý người sử dụng, |Kết thúc làm việc], Báo cáo tài chính[Nhận số "
         "liệu báo cáo từ đơn vị]"},
        // A right on a sub-menu alone gives nothing to open in it: the sub-menu stays hidden too.
        {"user granted only a sub-menu",
         false,
         {{108000, 100000}},
         "Hệ thống[Vào chương trình, |Kết thúc làm việc]"},
    };
    const auto rows = sampleMenu();
    for (const auto& c : cases)
        EXPECT_EQ(shape(MenuBuilder::Build(rows, MenuVisibility(c.administrator, c.grants))), c.expected)
            << c.who;
}

TEST(MenuBuilder, RowsOpenToAllAndTopLevelRows) {
    // With no grants, whatever is shown below is shown because of the row itself. Neither flag set
    // hides the row; enabled alone shows it, and so does baseright alone, as enabled is put back
    // to 0 in between. A row without a parent needs no flag.
    const MenuVisibility ordinary(false, {});
    MenuRow r = row(105000, 100000, "Cấu hình");
    EXPECT_FALSE(ordinary.IsShown(r));
    r.enabled = 1;
    EXPECT_TRUE(ordinary.IsShown(r));
    r.enabled = 0;
    r.baseright = 1;
    EXPECT_TRUE(ordinary.IsShown(r));
    EXPECT_TRUE(ordinary.IsShown(row(700000, std::nullopt, "Cấp trên cùng")));
    EXPECT_TRUE(MenuVisibility(false, {{105000, 100000}}).IsShown(row(105000, 100000, "Cấu hình")));
}

TEST(MenuBuilder, UnusedRowsAndTheirChildrenNeverAppear) {
    auto rows = sampleMenu();
    // Built for an administrator, so a missing row cannot be put down to rights. Row 110010 has
    // baseright 1 and is still absent, because its parent 110000 is marked with khongsd and the
    // whole branch goes with it.
    const auto tree = MenuBuilder::Build(rows, MenuVisibility(true, {}));
    // Held in a std::function captured by reference, because a lambda has no name of its own by
    // which to call itself for the children.
    std::function<bool(const std::vector<MenuNode>&, qint64)> contains = [&](const auto& level, qint64 id) {
        for (const MenuNode& n : level)
            if (n.row.id == id || contains(n.children, id))
                return true;
        return false;
    };
    EXPECT_FALSE(contains(tree, 110000));
    EXPECT_FALSE(contains(tree, 110010));
    // An orphan (its parent is no row) is never reached either.
    rows.push_back(row(900010, 900000, "Mồ côi", 1));
    EXPECT_EQ(shape(MenuBuilder::Build(rows, MenuVisibility(true, {}))), shape(tree));
}

TEST(MenuBuilder, ReadsRowsAndGrantsFromDataSets) {
    // The table has no KHONGSD column and one BASERIGHT is null. Reading must cope with both: the
    // absent column gives 0, which keeps the row in use, and a null PID gives an empty optional,
    // which marks a top-level row.
    TWzKbmMemTable menud;
    menud.LoadRows(
        {field("ID", ValueType::Int), field("PID", ValueType::Int), field("CAPTION", ValueType::Text),
         field("BASERIGHT", ValueType::Int), field("METHOD", ValueType::Text),
         field("ICONRES", ValueType::Text)},
        {{Value(std::int64_t{100000}), Value(), Value("Hệ thống"), Value(), Value(), Value("HETHONG")},
         {Value(std::int64_t{101000}), Value(std::int64_t{100000}), Value("Vào chương trình"),
          Value(std::int64_t{1}), Value("htLogonClick"), Value()}});
    const auto rows = MenuRow::ReadAll(menud);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].pid.has_value());
    EXPECT_EQ(rows[0].iconres, "HETHONG");
    EXPECT_EQ(rows[1].pid, 100000);
    EXPECT_EQ(rows[1].baseright, 1);
    EXPECT_EQ(rows[1].method, "htLogonClick");
    EXPECT_EQ(rows[1].khongsd, 0);

    // The first grant gives a right on 108020 and, through its parent, a child right on 108000,
    // but no child right on 108020 itself. The second has a null parent and still counts as a
    // right on 5.
    TWzKbmMemTable umenu;
    umenu.LoadRows(
        {field("id", ValueType::Int), field("pid", ValueType::Int)},
        {{Value(std::int64_t{108020}), Value(std::int64_t{108000})}, {Value(std::int64_t{5}), Value()}});
    const MenuVisibility visibility(false, MenuVisibility::ReadGrants(umenu));
    EXPECT_TRUE(visibility.HasMenuRight(108020));
    EXPECT_TRUE(visibility.HasChildMenuRight(108000));
    EXPECT_TRUE(visibility.HasMenuRight(5));
    EXPECT_FALSE(visibility.HasChildMenuRight(108020));
}

TEST(MenuBuilder, SearchFindsCommandsWithTheirPaths) {
    const auto tree = MenuBuilder::Build(sampleMenu(), MenuVisibility(true, {}));
    // The query has neither accents nor capitals and still matches "Năm làm". Sub-menu 108000
    // matches as well but is not a hit, which leaves its two children, 108010 and 108020, in menu
    // order.
    const auto hits = MenuBuilder::Search(tree, "nam lam");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].path.join(" > "), "Hệ thống > Năm làm việc > Chọn năm làm việc");
    EXPECT_EQ(hits[1].node->row.id, 108020);
    EXPECT_EQ(MenuBuilder::Search(tree, "ĐƠN VỊ").size(), 1u);
    // Blanks alone find nothing; an empty needle would otherwise match each caption.
    EXPECT_TRUE(MenuBuilder::Search(tree, "  ").empty());
    // Sub-menus are paths, not commands.
    EXPECT_TRUE(MenuBuilder::Search(tree, "Năm làm việc").size() == 2u);
}

TEST(MenuBuilder, SecondBarItems) {
    // The accepted ids are listed one by one. 108000 is refused although its child 108010 is
    // accepted, so a parent does not follow from its child.
    for (qint64 id : {201000, 108010, 202010, 202050, 501000})
        EXPECT_TRUE(MenuBuilder::IsSecondBarItem(id)) << id;
    EXPECT_FALSE(MenuBuilder::IsSecondBarItem(108000));
}

} // namespace
