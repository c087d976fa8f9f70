/*
 * Describes the settlement reports as data: columns, statements, formulas, cell rules and buttons
 * for the shared launcher and editor code to act on; no statement runs here. Profiles are built in
 * layers: settlement() sets the common part, pivotEditor(), part2() or b06Lines() add a family's
 * layout, and the report's own function or build() changes what differs. A later assignment
 * replaces an earlier one, so the order of the steps matters. build() collects the finished
 * profiles, SettlementProfiles() keeps them for the life of the program, and
 * AddSettlementProfiles() passes them to a registry.
 */
#include "settlementprofiles.h"

#include "columnspecs.h"
#include "profileregistry.h"
#include "statements.h"

#include <tuple>

namespace {

// Works on its own copy and returns it, so it can wrap a column builder inside a push_back. Used
// for template texts and for amounts that a rule or total fills in, where typing would be
// overwritten or would break the line.
ColumnSpec fixed(ColumnSpec c) {
    c.editable = false;
    c.focusable = false;
    return c;
}

// Profiles that use this also need a place for the chosen code: the pivots name ma_dt as their
// second key, the part II editors carry it as a hidden column.
SecondCodeSpec feeItem(const char* emptyOnOpen) {
    return {SecondCatalogue::FeeItems, "Phí, lệ phí", "Chọn phí, lệ phí", emptyOnOpen,
            "Chưa chọn phí, lệ phí",   "Mã PLP",      "Tên phí, lệ phí"};
}

SecondCodeSpec otherSource(const char* emptyOnOpen) {
    return {SecondCatalogue::OtherSources,   "Nguồn khác", "Chọn nguồn kinh phí khác", emptyOnOpen,
            "Chưa chọn nguồn kinh phí khác", "Mã NKP",     "Tên nguồn kinh phí khác"};
}

// What every settlement launcher and editor shares.
StatementProfile settlement(const char* id, const char* caption, const char* maBc,
                            std::vector<std::string> otherCodes) {
    StatementProfile p;
    p.id = id;
    p.caption = caption;
    p.maBc = maBc;
    p.otherCodes = std::move(otherCodes);
    p.launcher.listHeaders = true;
    // No later step changes this key, so all settlement profiles identify a row by these three
    // fields together.
    p.keyFields = "ma_dv2;nam;id";
    p.save.completion = SaveCompletion::MessageBox;
    return p;
}

// A pivot over a template's lines (code, text and number fixed at the left), one column per classification
// ticked, a band of its amounts once ticked ("Thêm loại khoản"); K lines computed from their formulas on
// every edit, every classification's included.
StatementProfile pivotEditor(const char* id, const char* caption, const char* maBc,
                             std::vector<std::string> otherCodes, StatementName stored, const char* table,
                             StatementName remove, StatementName list) {
    StatementProfile p = settlement(id, caption, maBc, std::move(otherCodes));
    p.launcher.listStmt = list;
    // No create call and no openStmt are set for pivots: the lines, the classifications and the
    // stored amounts come from the three statements under p.pivot, and new rows take their ids
    // from newIdsStmt.
    p.calls.remove = remove;
    p.shape.kind = ShapeKind::Pivot;
    p.columns = HiddenColumns({"ma_ct", "kieuin", "chitiet", "congthuc"});
    // The fixed columns go in first; callers append their total columns after them, which puts the
    // totals to the right of the line texts.
    p.columns.push_back(fixed(TextColumn("stt", "STT", 39)));
    p.columns.push_back(fixed(TextColumn("ten_hieu", "Chỉ tiêu", 460)));
    p.columns.push_back(fixed(TextColumn("ma_hieu", "Mã số", 46)));
    p.headerHeight = 45;
    // Keeps the cursor off the K lines, whose amounts come from formulas.
    p.rows.focus = FocusRule::NotK;
    p.formula.enabled = true;
    p.formula.everyPivotColumn = true;
    p.formula.match = FormulaMatch::FirstExact;
    p.formula.lines = FormulaLines::KOnly;
    // The three formula layouts differ here: a K line without a formula keeps its amount in the
    // pivots, becomes 0 in the B06 reports and null in B01.3.
    p.formula.kWithoutFormula = KWithoutFormula::Keep;
    // No "Tính công thức" button is offered for pivots, so recomputing on every edit is what keeps
    // the K lines right while the user types.
    p.formula.onButton = false;
    p.formula.onEveryEdit = true;
    p.pivot.linesStmt = Statements::QtPivotLines;
    p.pivot.columnsStmt = Statements::QtClassifications;
    p.pivot.storedStmt = stored;
    p.pivot.newIdsStmt = Statements::QtNewIds;
    p.pivot.storedTable = table;
    // Starts the list of buttons; later steps append to it with push_back. Assigning a new list
    // there would drop this button.
    p.actions = {Action(ActionKind::AddClassifications, "Thêm loại khoản", "btThemMuc")};
    return p;
}

// Part I of the B01.x reports: a band "Khoản …" of the unit's and the approved amount per ticked
// classification, both totalled over every classification; 040041 ticked from the start.
StatementProfile pivotPart1(const char* id, const char* caption, const char* maBc,
                            std::vector<std::string> otherCodes, StatementName stored, const char* table,
                            StatementName remove, StatementName list, const char* unitTotalCaption) {
    StatementProfile p = pivotEditor(id, caption, maBc, std::move(otherCodes), stored, table, remove, list);
    // The field names of both total columns must match the last entry of the measures below, which
    // says where a measure is totalled. With 100 under 040041 and 50 under a second classification
    // in tien_dv, tong_dv shows 150.
    ColumnSpec unitTotal = fixed(MoneyColumn("tong_dv", unitTotalCaption));
    unitTotal.width = 111;
    ColumnSpec total = fixed(MoneyColumn("tong", "Tổng số phê duyệt"));
    total.width = 120;
    p.columns.push_back(unitTotal);
    p.columns.push_back(total);
    p.rows.shading = ShadingRule::KHeadings;
    // The suffix tells the two amounts of one classification apart: "_DV" for the unit's, none for
    // the approved one. The copy action below refers to its columns by these same suffixes, so the
    // two must change together.
    p.pivot.measures = {{"_DV", "Số đơn vị", "tien_dv", "tong_dv"}, {"", "Số phê duyệt", "tien", "tong"}};
    p.pivot.preTicked = {"040041"};
    Action copy(ActionKind::CopyColumns, "Chuyển số đơn vị thành số phê duyệt", "btChuyenPD");
    // The target comes first and the source second: the approved amount is overwritten with the
    // unit's.
    copy.copies = {{"", "_DV"}};
    // The copy changes many cells at once, so K lines and totals have to be worked out again
    // afterwards.
    copy.recompute = true;
    p.actions.push_back(copy);
    return p;
}

constexpr const char* kExpenseItemsCollapsed =
    "7100,7150,7200,7350,7400,7600,7700,7900,8000,8050,8150,8550,9100,9200,9250,9300,9350,9400,9700,";

// Rows made on the server and grouped (khoản and mục, or mục alone), each group summing its rows; a row
// without a sub-item is its item's own heading; the mục groups of the collapse list start collapsed.
void itemGroups(StatementProfile& p, StatementName open, const char* table, std::vector<GroupLevel> groups,
                const char* groupCaption, std::vector<std::string> sums, const char* collapsed) {
    // Changes the profile in place and overwrites its groups, sums and collapse list. A report
    // that wants others sets them after this call, as b07Part1 does.
    p.openStmt = open;
    p.table = table;
    p.shape.kind = ShapeKind::Grouped;
    p.shape.groups = std::move(groups);
    p.shape.groupColumnCaption = groupCaption;
    p.shape.sumColumns = std::move(sums);
    p.shape.collapsedGroups = collapsed;
    // The collapse list holds codes of this level, so the groups passed in must include "muc", as
    // those of all callers here do.
    p.shape.collapsedLevel = "muc";
    p.rows.focus = FocusRule::All;
    p.rows.headingWhenNull = "tieu_muc";
}

// Where the cursor starts, where Enter leaves a line and where it lands on the next.
void enterPath(StatementProfile& p, const char* start, const char* from, const char* landing) {
    // For F01-01 the cursor starts in tien1_ps, Enter leaves the line at tien5_ps and goes on in
    // tien1_ps of the next. Where a line has a single amount, all three are that column and Enter
    // simply moves down.
    p.rows.startColumn = start;
    p.rows.enterFrom = from;
    p.rows.landing = landing;
}

// "Thêm mục": the classification and item picker, then `insert` for every ticked pair in one request.
Action addItems(StatementName insert, StatementName items = {}) {
    Action add(ActionKind::AddItems, "Thêm mục", "btThemMuc");
    add.fetch.fill = insert;
    add.fetch.read = items;
    return add;
}

// Part II: rows by khoản and mục; the launcher makes the rows of classification 040/041 for the ticked items
// first.
StatementProfile part2(const char* id, const char* caption, const char* maBc,
                       std::vector<std::string> otherCodes, StatementName open, const char* table,
                       StatementName create, StatementName remove, StatementName list,
                       StatementName insertItems) {
    StatementProfile p = settlement(id, caption, maBc, std::move(otherCodes));
    p.launcher.listStmt = list;
    // Must agree with the parameter names of the create statement; the classification is split
    // here into its two halves, 040 and 041, though loai_khoan holds them as one code.
    p.launcher.createValues = {{"ploai", "040"}, {"pkhoan", "041"}};
    // Filled by position: create first, then remove. Swapping them would delete where rows should
    // be made.
    p.calls = {create, remove};
    itemGroups(p, open, table, {{"khoan", "Khoản"}, {"muc", "Mục"}}, "Khoản, mục", {"tong_ps"},
               kExpenseItemsCollapsed);
    p.shape.expandChoice = true;
    p.columns =
        HiddenColumns({"id", "ma_dv2", "nam", "qui", "ma_dv", "ma_bc", "loai_khoan", "muc", "ten_ct"});
    // The sub-item is fixed, since it comes with the row that the picker or the launcher made; the
    // detail code and the amount are what the user keys in.
    ColumnSpec subItem = fixed(TextColumn("tieu_muc", "Tiểu mục", 90));
    p.columns.push_back(subItem);
    p.columns.push_back(TextColumn("tiet", "Tiết", 80));
    p.columns.push_back(MoneyColumn("tong_ps", "Số tiền"));
    // The amount is the stop for all three, so Enter passes over the detail code, which is reached
    // by moving there.
    enterPath(p, "tong_ps", "tong_ps", "tong_ps");
    p.actions = {addItems(insertItems)};
    return p;
}

// target := Σ plus − Σ minus, whenever one of them is keyed in.
CellRule balance(const char* target, const std::vector<std::string>& plus,
                 const std::vector<std::string>& minus = {}) {
    // For cot17 with plus cot11 and cot13 and minus cot15, the amounts 20, 100 and 70 give 20 +
    // 100 − 70 = 50.
    CellRule rule;
    rule.kind = CellRuleKind::Sum;
    rule.target = target;
    rule.sources = plus;
    rule.less = minus;
    rule.triggers = plus;
    // The subtracted fields have to trigger the rule as well: without them, a change of cot15
    // would leave the old balance in cot17. The target is no trigger itself.
    rule.triggers.insert(rule.triggers.end(), minus.begin(), minus.end());
    return rule;
}

// An amount column of a band.
ColumnSpec amountIn(const char* field, const char* caption, const char* band, int width) {
    // A null band must become an empty list, because building a std::string from a null pointer is
    // undefined. Both branches name the vector type so that the conditional has one type.
    ColumnSpec c =
        MoneyColumn(field, caption, band ? std::vector<std::string>{band} : std::vector<std::string>{});
    c.width = width;
    return c;
}

// B07 part I: the revenue items of a classification collected, distributed and owed to the budget; the total
// collected follows its distribution and what is still owed follows the rest.
StatementProfile b07Part1() {
    // Takes the grouping, the create values and the calls from part2(), then replaces the parts
    // made for a single amount: buttons, collapse list, sums, columns and Enter path.
    StatementProfile p = part2(
        "TVB071QT0Form/TVB071QTForm", "Báo cáo tình hình quyết toán thu nộp ngân sách (B07/BCQT-Phần I)",
        "B071QT", {}, Statements::B071qtLines, "kveth.b071qt", Statements::B071qtCreate,
        Statements::B071qtDelete, Statements::B071qtList, Statements::B071qtInsertItems);
    // Replaces the button set by part2(): the same insert statement is used for its rows, but the
    // picker reads its items from the statement given here. Appending instead would show "Thêm
    // mục" twice.
    p.actions = {addItems(Statements::B071qtInsertItems, Statements::qdDMMUCTHU0)};
    p.shape.collapsedGroups =
        "1000,1050,1150,1300,1550,1700,1750,1800,1900,3200,3250,3300,3350,3400,3450,3650,"
        "3850,3900,4250,4300,4700,4800,4900,5550,";
    // tong_ps from part2() has no column here, so the sums are named anew. cot12 is summed
    // although it is not shown; cot14 and cot16 are hidden and left out.
    p.shape.sumColumns = {"cot06", "cot07", "cot08", "cot09", "cot10",
                          "cot11", "cot12", "cot13", "cot15", "cot17"};
    p.columns = HiddenColumns(
        {"id", "ma_dv2", "nam", "qui", "ma_dv", "loai", "loai_khoan", "muc", "ten_ct", "cot14", "cot16"});
    // The MLNS band stays at the left with the group labels.
    ColumnSpec subItem = fixed(TextColumn("tieu_muc", "Tiểu mục", 80));
    ColumnSpec detail = TextColumn("tiet", "Tiết", 60);
    // The loop goes through pointers so that the changes reach the two columns themselves;
    // push_back then stores a copy, so the flag and the band have to be set before it.
    for (ColumnSpec* c : {&subItem, &detail}) {
        c->frozen = true;
        c->bands = {"MLNS"};
        p.columns.push_back(*c);
    }
    // Fixed because the first cell rule below fills it from the four parts: 30, 50, 15 and 5 give
    // a total collected of 100.
    p.columns.push_back(fixed(amountIn("cot06", "Tổng thu", nullptr, 130)));
    for (auto [field, caption] : {std::pair{"cot07", "Chi phí"}, std::pair{"cot08", "Nộp ngân sách"},
                                  std::pair{"cot09", "Trích lại"}, std::pair{"cot10", "Khác"}})
        p.columns.push_back(amountIn(field, caption, "Phân phối", 120));
    const char* owed = "Phần thu nộp ngân sách";
    p.columns.push_back(amountIn("cot11", "Số dư năm trước mang sang", owed, 130));
    ColumnSpec opening = amountIn("cot12", "Số chưa nộp ngân sách đầu kỳ", owed, 130);
    // Switched off for display but left an ordinary amount column, with its caption and band,
    // unlike the fields listed in HiddenColumns above.
    opening.visible = false;
    p.columns.push_back(opening);
    p.columns.push_back(amountIn("cot13", "Tổng số thu phải nộp ngân sách trong năm", owed, 150));
    p.columns.push_back(amountIn("cot15", "Số đã nộp ngân sách trong năm", owed, 130));
    p.columns.push_back(fixed(amountIn("cot17", "Số chưa nộp ngân sách", owed, 130)));
    p.headerHeight = 60;
    // The form opens on the first part of the distribution, but Enter in cot15 goes to cot15 of
    // the next line, so the amounts paid can be keyed in straight down the column.
    enterPath(p, "cot07", "cot15", "cot15");
    // The total collected follows every part of its distribution, not only the first two.
    p.cellRules = {balance("cot06", {"cot07", "cot08", "cot09", "cot10"}),
                   balance("cot17", {"cot11", "cot13"}, {"cot15"})};
    return p;
}

// B07 part II: the lines of the template with what is owed to the budget.
StatementProfile b07Part2() {
    StatementProfile p =
        settlement("TVB072QT0Form/TVB072QTForm",
                   "Báo cáo tình hình quyết toán thu nộp ngân sách (B07/BCQT-Phần II)", "B072QT", {});
    p.launcher.listStmt = Statements::B072qtList;
    // Unlike part I, no classification is passed to the create call: no createValues are set, and
    // there is no button for adding lines.
    p.calls = {Statements::B072qtCreate, Statements::B072qtDelete};
    p.openStmt = Statements::B072qtLines;
    p.table = "kveth.b072qt";
    p.columns = HiddenColumns({"id", "ma_dv2", "nam", "qui", "ma_dv", "ma_muc", "cot12", "cot14", "cot16"});
    p.columns.push_back(fixed(TextColumn("ten_ct", "Chỉ tiêu", 400)));
    p.columns.push_back(amountIn("cot11", "Số dư năm trước mang sang", nullptr, 150));
    p.columns.push_back(amountIn("cot13", "Tổng số thu phải nộp ngân sách trong năm", nullptr, 150));
    p.columns.push_back(amountIn("cot15", "Số đã nộp ngân sách trong năm", nullptr, 150));
    p.columns.push_back(fixed(amountIn("cot17", "Số chưa nộp ngân sách", nullptr, 150)));
    // There are no groups here, so these sums are over the flat list of lines.
    p.shape.sumColumns = {"cot11", "cot13", "cot15", "cot17"};
    p.headerHeight = 45;
    p.rows.focus = FocusRule::All;
    // cot17 lies after cot15 but is computed, so cot15 is the last stop of a line; Enter then
    // returns to cot11, not to cot15 as in part I.
    enterPath(p, "cot11", "cot15", "cot11");
    // The same balance as in part I; a change to how the debt is worked out has to be made in
    // both.
    p.cellRules = {balance("cot17", {"cot11", "cot13"}, {"cot15"})};
    return p;
}

// The B06 reports' lines: made from the template by the launcher, K lines computed from their formulas (a K
// line without one is 0) whenever an amount changes and with "Tính công thức".
StatementProfile b06Lines(const char* id, const char* caption, const char* maBc,
                          std::vector<std::string> otherCodes, std::vector<std::string> computed) {
    StatementProfile p = settlement(id, caption, maBc, std::move(otherCodes));
    p.launcher.listStmt = Statements::B06bhList;
    p.calls = {Statements::B06bhCreate, Statements::B06bhDelete};
    p.openStmt = Statements::B06bhLines;
    p.table = "kveth.b06bh";
    // K lines are filled by the formulas, so the cursor skips them.
    p.rows.focus = FocusRule::NotK;
    p.rows.shading = ShadingRule::KHeadings;
    p.formula.enabled = true;
    // The caller lists the fields the formulas run over. An amount column left out of this list
    // would keep old values on its K lines.
    p.formula.columns = std::move(computed);
    // Codes in the formulas are matched without regard to case here, while the pivots want an
    // exact match.
    p.formula.match = FormulaMatch::FirstCaseFold;
    p.formula.lines = FormulaLines::KOnly;
    p.formula.kWithoutFormula = KWithoutFormula::Zero;
    p.formula.onEveryEdit = true;
    return p;
}

// B06/BHXH part I, B06.1 part I and B06.2: the unit's and the approved amount per line.
StatementProfile b06Part1() {
    // One profile serves three reports with the same layout and table. so_lk gets no caption or
    // amount column here but is among the computed fields, so its K lines stay in step too.
    StatementProfile p = b06Lines("TvB06BH0Form/TvB06BHForm", "Nhập Báo cáo B06/BHXH - Phần I", "B06H1",
                                  {"B061BH", "B062BH"}, {"so_ps", "so_ps_dv", "so_lk"});
    p.columns = RowKeyColumns({"kieuin", "chitiet", "congthuc", "so_lk", "sn_ps", "sn_lk"});
    // Line number, text and code stay as the template made them: formulas name the codes.
    p.columns.push_back(fixed(TextColumn("stt", "STT", 50)));
    p.columns.push_back(fixed(TextColumn("ten_hieu", "Chỉ tiêu", 350)));
    p.columns.push_back(fixed(TextColumn("ma_hieu", "Mã số", 50)));
    p.columns.push_back(amountIn("so_ps_dv", "Số đơn vị", nullptr, 140));
    p.columns.push_back(amountIn("so_ps", "Số phê duyệt", nullptr, 140));
    p.headerHeight = 40;
    enterPath(p, "so_ps_dv", "so_ps", "so_ps_dv");
    Action copy(ActionKind::CopyColumns, "Chuyển số đơn vị thành số phê duyệt", "btChuyenPD");
    // Target first, source second: the unit's so_ps_dv overwrites the approved so_ps.
    copy.copies = {{"so_ps", "so_ps_dv"}};
    copy.recompute = true;
    Action carry(ActionKind::CarryCumulative, "Chuyển số lũy kế", "btChuyenLK");
    // Ties the carry to one of the three reports this profile serves; B061BH and B062BH are not
    // named.
    carry.reportCodes = {"B06H1"};
    carry.fetch.fill = Statements::B06bhSums;
    // What the user has just typed is stored before the sums are fetched, so the carry does not
    // start from unsaved lines.
    carry.saveFirst = true;
    carry.recompute = true;
    // The two sides name their key differently: a line's ma_ct is looked up in the ma_lk of the
    // fetched rows. Matching by ma_ct on both sides would miss that.
    carry.transfer.lineKeys = {"ma_ct"};
    carry.transfer.rowKeys = {"ma_lk"};
    carry.transfer.targets = {{"so_ps", "tien", ""}, {"so_ps_dv", "tien_dv", ""}};
    p.actions = {Action(ActionKind::Recompute, "Tính công thức", "cxButton3"), copy, carry};
    return p;
}

// B06/BHXH part II: days (or persons) and amounts of the period and of the year so far, a total line summing
// its lines' days as it sums their amounts; the footer leaves the detail lines ('C') out.
StatementProfile b06Part2() {
    StatementProfile p = b06Lines("TvB06BH20Form/TvB06BH2Form", "Nhập Báo cáo B06/BHXH - Phần II", "B06H2",
                                  {}, {"sn_ps", "so_ps", "sn_lk", "so_lk"});
    p.columns = RowKeyColumns({"stt", "ma_hieu", "kieuin", "chitiet", "congthuc", "so_ps_dv"});
    p.columns.push_back(fixed(TextColumn("ten_hieu", "Nội dung", 362)));
    // Three rows of captions: a band without a caption over "Trong kỳ" and "Lũy kế".
    for (auto [field, caption, band] :
         {std::tuple{"sn_ps", "Số ngày (số người)", "Trong kỳ"}, std::tuple{"so_ps", "Số tiền", "Trong kỳ"},
          std::tuple{"sn_lk", "Số ngày (số người)", "Lũy kế"}, std::tuple{"so_lk", "Số tiền", "Lũy kế"}}) {
        // Starts without a band because the next lines set two levels by hand; amountIn() can give
        // one level at most.
        ColumnSpec c = amountIn(field, caption, nullptr, 140);
        c.bands = {" ", band};
        // A zero is shown as a number here, not as a blank cell.
        c.zeroAsEmpty = false;
        p.columns.push_back(c);
    }
    p.shape.sumColumns = {"so_ps", "so_lk"};
    // Detail lines are already part of the total line above them. With two 'C' lines of 30 and 70
    // under a line of 100, the footer shows 100; counting them too would give 200.
    p.shape.footerCodeField = "chitiet";
    p.shape.footerExcludePrefixes = {"C"};
    enterPath(p, "sn_ps", "so_lk", "sn_ps");
    Action year(ActionKind::CarryCumulative, "Chuyển số liệu năm", "cxButton1");
    year.fetch.fill = Statements::B06bhYear;
    // The carry is refused with this text unless the report is the one for quarter 0, the whole
    // year; otherwise a quarter's figures would be replaced by annual ones.
    year.wholeYearOnly = "Chỉ thực hiện chức năng này khi quí là 0 (số liệu cả năm)";
    year.confirm = "Có chắc chắn chuyển số liệu quí thành cả năm không?";
    // Lines and fetched rows are matched by line code on both sides, unlike part I, which pairs
    // ma_ct with ma_lk.
    year.transfer.lineKeys = {"ma_hieu"};
    year.transfer.rowKeys = {"ma_hieu"};
    year.transfer.targets = {
        {"so_ps", "so_ps", ""}, {"sn_ps", "sn_ps", ""}, {"so_lk", "so_lk", ""}, {"sn_lk", "sn_lk", ""}};
    year.transfer.whenEmpty = {{"so_lk", "so_ps"}, {"sn_lk", "sn_ps"}};
    // The totals follow what was carried, so that a save right after it stores them right.
    year.recompute = true;
    Action cumulative(ActionKind::CarryCumulative, "Chuyển số lũy kế", "cxButton2");
    cumulative.fetch.fill = Statements::B06bhPriorSums;
    cumulative.confirm = "Có chắc chắn chuyển số lũy kế không?";
    // Takes over the keys and the whenEmpty pairs of the year carry, then replaces the targets.
    // year.transfer must therefore be complete before this line, and a later change to its keys
    // affects both buttons.
    cumulative.transfer = year.transfer;
    // Only the two cumulative fields are written, so the period's own days and amounts stay as
    // keyed in.
    cumulative.transfer.targets = {{"so_lk", "so_ps", "so_ps"}, {"sn_lk", "sn_ps", "sn_ps"}};
    // Detail lines get new cumulative figures, so the total lines have to follow before the report
    // is saved.
    cumulative.recompute = true;
    p.actions = {Action(ActionKind::Recompute, "Tính công thức", "cxButton3"), year, cumulative};
    return p;
}

// B06.1/BHXH part II: one amount per expense item, sub-item and detail code, grouped by item.
StatementProfile b061Part2() {
    // Starts from settlement() and not from part2(), because this report has no fixed
    // classification to create rows for and no item picker; the grouping helper is shared all the
    // same.
    StatementProfile p =
        settlement("TVB061BH20Form/TVB061BH2Form", "Nhập Báo cáo B06.1/BHXH - Phần II", "B061BH2", {});
    p.launcher.listStmt = Statements::B061bh2List;
    p.calls = {Statements::B061bh2Create, Statements::B061bh2Delete};
    // A single group level, as the rows are not split by classification; the collapse list works
    // unchanged because its level, muc, is this one.
    itemGroups(p, Statements::B061bh2Lines, "kveth.b061bh2", {{"muc", "Mục"}}, "Mục", {"so_ps"},
               kExpenseItemsCollapsed);
    p.shape.expandChoice = true;
    p.columns = HiddenColumns({"id", "ma_dv2", "nam", "qui", "ma_dv", "ma_bc", "loai_khoan"});
    p.columns.push_back(fixed(TextColumn("tieu_muc", "Tiểu mục", 90)));
    p.columns.push_back(TextColumn("tiet", "Tiết", 80));
    p.columns.push_back(MoneyColumn("so_ps", "Số tiền"));
    enterPath(p, "so_ps", "so_ps", "so_ps");
    return p;
}

// F01-01: the unit's spending by kind of funding, khoản and mục, five sources and their total per line.
StatementProfile f0101() {
    StatementProfile p = settlement(
        "TvF0101QT0Form/TvF0101QTForm",
        "Nhập Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (Mẫu F01-01/BCQT)",
        "F0101QT", {});
    // The report is made for a whole year, so the launcher gives no choice of quarter.
    p.launcher.quarterEnabled = false;
    p.launcher.listStmt = Statements::F0101qtList;
    p.launcher.kindsCaption = "Loại kinh phí";
    // Each kind is given as control name, caption and code, and at least one has to be ticked: the
    // noKind text below is for the case of none.
    p.launcher.kinds = {{"chkTX", "Kinh phí thường xuyên", "01"},
                        {"chkKTX", "Kinh phí không thường xuyên", "02"}};
    p.launcher.noKind = "Chưa chọn loại kinh phí";
    p.launcher.kindsStmt = Statements::F0101qtKinds;
    // No create call is set; lines come in through the "Thêm mục" button at the end.
    p.calls.remove = Statements::F0101qtDelete;
    // This list drives the group sums, the amount columns and the total rule, so the three cannot
    // drift apart. A sixth source needs a name here and a caption below.
    const std::vector<std::string> sources = {"tien1_ps", "tien2_ps", "tien3_ps", "tien4_ps", "tien5_ps"};
    // The line total comes first in the sums and is followed by its five parts.
    std::vector<std::string> sums = {"tong_ps"};
    sums.insert(sums.end(), sources.begin(), sources.end());
    itemGroups(p, Statements::F0101qtLines, "kveth.f0101qt",
               {{"ten_bc", ""}, {"khoan", "Khoản"}, {"muc", "Mục"}}, "Loại kinh phí, khoản, mục", sums,
               kExpenseItemsCollapsed);
    // The kind's own words say what it is ("I. Kinh phí thường xuyên/tự chủ") and need the room.
    p.shape.groupColumnWidth = 390;
    p.shape.groupFooters = true;
    p.columns =
        HiddenColumns({"id",         "ma_dv2",   "ma_dv",    "qui",      "nam",      "loai_kp",  "loai",
                       "loai_khoan", "khoan",    "muc",      "ten_ct",   "tien6_ps", "tien7_ps", "tien8_ps",
                       "tien9_ps",   "tien1_lk", "tien2_lk", "tien3_lk", "tien4_lk", "tien5_lk", "tien6_lk",
                       "tien7_lk",   "tien8_lk", "tien9_lk", "tong_lk",  "ma_muc"});
    p.columns.push_back(fixed(TextColumn("tieu_muc", "Tiểu mục", 90)));
    // Fixed here, while the part II editors and B06.1 part II let the user type the detail code.
    p.columns.push_back(fixed(TextColumn("tiet", "Tiết", 60)));
    p.columns.push_back(fixed(amountIn("tong_ps", "Tống số", nullptr, 132)));
    // Read by the index of `sources`, so both lists need the same length and order; with fewer
    // captions the loop would read past the end of the array.
    const char* const captions[] = {"NSNN Trong nước", "Viện trợ", "Vay nợ nước ngoài",
                                    "Phí được khấu trừ, để lại", "Nguồn kinh phí hoạt động nghiệp vụ"};
    for (std::size_t i = 0; i < sources.size(); ++i)
        p.columns.push_back(amountIn(sources[i].c_str(), captions[i], "NGUỒN", 140));
    p.headerHeight = 60;
    enterPath(p, "tien1_ps", "tien5_ps", "tien1_ps");
    // tong_ps is a fixed column filled by this rule: sources of 10, 0, 5, 0 and 20 give 35.
    // Editing any one of them recomputes the total.
    p.cellRules = {balance("tong_ps", sources)};
    p.actions = {addItems(Statements::F0101qtInsertItems)};
    return p;
}

// B01/BCQT: the template's lines by classification, one amount each, and the line's total.
StatementProfile b01qt() {
    // Uses pivotEditor() and not pivotPart1(), because there is one amount per classification: no
    // unit's amount beside an approved one, nothing to copy between them, and no classification
    // ticked beforehand.
    StatementProfile p = pivotEditor(
        "TvB01QT0Form/TvB01QTForm", "Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)", "B01QT", {},
        Statements::B01qtStored, "kveth.b01qt", Statements::B01qtDelete, Statements::B01qtList);
    p.launcher.quarterEnabled = false;
    // Kept as a field but not shown; the single measure below totals into tong alone.
    p.columns.push_back(HiddenColumn("tong_dv"));
    ColumnSpec total = fixed(MoneyColumn("tong", "Tổng số"));
    total.width = 120;
    p.columns.push_back(total);
    p.rows.shading = ShadingRule::ByNumberedHeading;
    // Suffix and caption are empty because there is no second amount to tell this one from.
    p.pivot.measures = {{"", "", "tien", "tong"}};
    return p;
}

// push_back stores a copy, so whatever is special to a report has to be set on the local profile
// before it goes into the list. A change made after that line would be lost.
std::vector<StatementProfile> build() {
    std::vector<StatementProfile> out;

    // One editor for six report codes over the same table, kveth.b0qtp1. Part II is split
    // differently: B011AQT has a profile of its own there, because it needs a cumulative column.
    StatementProfile b0 = pivotPart1("TvB0QT0Form/TvB0QTXForm", "Nhập Báo cáo B01.1/BCQT - Phần I", "B011QT",
                                     {"B011AQT", "B015QT", "B015AQT", "B019QT", "B0191QT"},
                                     Statements::B0qtp1Stored, "kveth.b0qtp1", Statements::B0qtp1Delete,
                                     Statements::B0qtp1List, "Tổng số đơn vị báo cáo");
    Action cumulative(ActionKind::CarryCumulative, "Chuyển số lũy kế", "btChuyenLK");
    cumulative.fetch.fill = Statements::B0qtp1Sums;
    // Of the six codes, the carry is meant for B011AQT alone.
    cumulative.reportCodes = {"B011AQT"};
    b0.actions.push_back(cumulative);
    out.push_back(b0);

    StatementProfile b14 = pivotPart1(
        "TVB014P10Form/TVB014P1XForm",
        "Nhập Báo cáo quyết toán chi hoạt động nguồn phí được khấu trừ, để lại (B01.4/BCQT-Phần I)", "B014QT",
        {"B0141QT"}, Statements::B014qtp1Stored, "kveth.b014qtp1", Statements::B014qtp1Delete,
        Statements::B014qtp1List, "Tổng số đơn vị báo cáo");
    b14.launcher.secondCode = feeItem("Chưa chọn phí, lệ phí cần nhập");
    // Goes with the second code chosen in the launcher: it names the field that separates the
    // amounts of one fee from those of another. Setting one without the other would leave the
    // choice without effect on the rows.
    b14.pivot.secondKey = "ma_dt";
    out.push_back(b14);

    StatementProfile b18 =
        pivotPart1("TVB018P10Form/TVB018P1XForm",
                   "Nhập Báo cáo quyết toán chi hoạt động bằng nguồn kinh phí khác (B01.8/BCQT- Phần I)",
                   "B018QT", {"B018AQT"}, Statements::B018qtp1Stored, "kveth.b018qtp1",
                   Statements::B018qtp1Delete, Statements::B018qtp1List, "Tổng số đươn vị báo cáo");
    b18.launcher.secondCode = otherSource("Chưa chọn nguồn kinh phí cần nhập");
    b18.pivot.secondKey = "ma_dt";
    // A stored null is taken as 0 for this report; the other pivots do not set this.
    b18.pivot.storedNullAsZero = true;
    out.push_back(b18);

    // Has a layout of its own, fixed template lines with two bands of three amounts, so it is put
    // together here from settlement() without a family helper.
    StatementProfile b13 = settlement(
        "TVB013P10Form/TVB013P1Form",
        "Báo cáo quyết toán chi kinh phí hoạt động nghiệp vụ (mật phí)  (B01.3/BCQT)", "B013QT", {});
    b13.launcher.listStmt = Statements::B013qtp1List;
    b13.calls = {Statements::B013qtp1Create, Statements::B013qtp1Delete};
    b13.openStmt = Statements::B013qtp1Lines;
    b13.table = "kveth.b013qtp1";
    b13.columns = RowKeyColumns({"kieuin", "chitiet", "congthuc", "ntb", "ntb_dv"});
    // The loop variable is a copy because the elements of an initializer list are const and could
    // not be changed in place.
    for (ColumnSpec c : {TextColumn("stt", "TT", 40), TextColumn("ten_hieu", "Chỉ tiêu", 420),
                         TextColumn("ma_hieu", "Mã số", 50)}) {
        c = fixed(c);
        c.frozen = true;
        c.bands = {"Chỉ tiêu"};
        b13.columns.push_back(c);
    }
    for (const char* band : {"Số đơn vị", "Số phê duyệt"}) {
        // Compared as a std::string because == between two char pointers would compare addresses.
        // The first pass gives tong_so_dv, nannd_dv and ncsnd_dv, the second the same names
        // without "_dv".
        const std::string suffix = band == std::string("Số đơn vị") ? "_dv" : "";
        ColumnSpec total = fixed(MoneyColumn(("tong_so" + suffix).c_str(), "Tổng số", {band}));
        ColumnSpec annd = MoneyColumn(("nannd" + suffix).c_str(), "ANND", {band});
        ColumnSpec csnd = MoneyColumn(("ncsnd" + suffix).c_str(), "CSND", {band});
        for (ColumnSpec* c : {&total, &annd, &csnd}) {
            c->width = 140;
            b13.columns.push_back(*c);
        }
    }
    b13.rows.focus = FocusRule::NotK;
    b13.rows.shading = ShadingRule::KHeadings;
    // Enter runs through the unit's amounts and then the approved ones; the computed totals are
    // fixed and cannot be a stop.
    b13.rows.startColumn = "nannd_dv";
    b13.rows.enterFrom = "ncsnd";
    b13.rows.landing = "nannd_dv";
    b13.formula.enabled = true;
    // The totals are left out on purpose of the formula step: they come from the cell rules, which
    // add up ANND and CSND after the formulas have filled those.
    b13.formula.columns = {"nannd", "nannd_dv", "ncsnd", "ncsnd_dv"};
    b13.formula.match = FormulaMatch::FirstCaseFold;
    b13.formula.lines = FormulaLines::KOnly;
    b13.formula.kWithoutFormula = KWithoutFormula::Null;
    // Stored amounts are shown as they are on opening; the formulas first run when something is
    // edited.
    b13.formula.onOpen = false;
    b13.formula.onButton = false;
    b13.formula.onEveryEdit = true;
    // TB is kept but not shown, and stays out of the totals on opening and after every edit alike.
    b13.cellRules = {{CellRuleKind::Sum, {"nannd", "ncsnd"}, "tong_so", {"nannd", "ncsnd"}},
                     {CellRuleKind::Sum, {"nannd_dv", "ncsnd_dv"}, "tong_so_dv", {"nannd_dv", "ncsnd_dv"}}};
    // Formulas change ANND and CSND on K lines that nobody typed into, so the totals have to be
    // summed on all lines and not just on the edited one.
    b13.cellRulesOnEveryLine = true;
    Action copy(ActionKind::CopyColumns, "Chuyển số đơn vị thành số phê duyệt", "btChuyenPD");
    // The totals are copied along with their parts, so this copy needs no recompute: 60 and 40
    // with a total of 100 arrive as 60, 40 and 100. The pair ntb is included although it is not
    // shown, or its approved value would stay behind.
    copy.copies = {
        {"nannd", "nannd_dv"}, {"ncsnd", "ncsnd_dv"}, {"ntb", "ntb_dv"}, {"tong_so", "tong_so_dv"}};
    b13.actions = {copy};
    out.push_back(b13);

    // B011AQT is missing from these codes because it has its own profile further down, over the
    // same table and statements.
    out.push_back(part2("TVB0QTP20Form/TVB0QTP2Form", "Nhập Báo cáo B01.1/BCQT - Phần II", "B011QT",
                        {"B015QT", "B015AQT", "B019QT", "B0191QT"}, Statements::B0qtp2Lines, "kveth.b0qtp2",
                        Statements::B0qtp2Create, Statements::B0qtp2Delete, Statements::B0qtp2List,
                        Statements::B0qtp2InsertItems));

    StatementProfile b14p2 =
        part2("TVB014P20Form/TVB014P2Form",
              "Nhập Báo cáo quyết toán chi hoạt động nguồn phí được khấu trừ, để lại (B01.4/BCQT-Phần II)",
              "B014QT", {"B0141QT"}, Statements::B014qtp2Lines, "kveth.b014qtp2", Statements::B014qtp2Create,
              Statements::B014qtp2Delete, Statements::B014qtp2List, Statements::B014qtp2InsertItems);
    b14p2.launcher.secondCode = feeItem("Chưa chọn phí, lệ phí cần nhập");
    // Added after part2() because the other part II reports have no second code; without this
    // column the rows would not carry the fee they belong to.
    b14p2.columns.push_back(HiddenColumn("ma_dt"));
    out.push_back(b14p2);

    StatementProfile b18p2 =
        part2("TVB018P20Form/TVB018P2Form",
              "Nhập Báo cáo quyết toán chi hoạt động bằng nguồn kinh phí khác (B01.8/BCQT-Phần II)", "B018QT",
              {"B018AQT"}, Statements::B018qtp2Lines, "kveth.b018qtp2", Statements::B018qtp2Create,
              Statements::B018qtp2Delete, Statements::B018qtp2List, Statements::B018qtp2InsertItems);
    b18p2.launcher.secondCode = otherSource("Chưa chọn nguồn kinh phí khác cần nhập");
    b18p2.columns.push_back(HiddenColumn("ma_dt"));
    out.push_back(b18p2);

    // Shares the table and statements with part II of B01.1 and differs by the cumulative column
    // and the button that fills it.
    StatementProfile b12 =
        part2("TVB012QTP20Form/TVB012QTP2Form", "Nhập Báo cáo B01.1a/BCQT - Phần II", "B011AQT", {},
              Statements::B0qtp2Lines, "kveth.b0qtp2", Statements::B0qtp2Create, Statements::B0qtp2Delete,
              Statements::B0qtp2List, Statements::B0qtp2InsertItems);
    // Iterates by reference so that the caption changes in the profile itself. The column is found
    // by field name, so its place in the list made by part2() does not matter.
    for (auto& c : b12.columns)
        if (c.field == "tong_ps")
            c.caption = "Trong kỳ";
    b12.columns.push_back(MoneyColumn("tong_lk", "Lũy kế từ đầu năm"));
    b12.shape.sumColumns = {"tong_ps", "tong_lk"};
    // Moves the leaving point to the new last column; the start and the landing stay at tong_ps,
    // as part2() set them.
    b12.rows.enterFrom = "tong_lk";
    Action carry(ActionKind::CarryCumulative, "Chuyển số lũy kế", "cxButton2");
    carry.fetch.fill = Statements::B0qtp2PriorSums;
    carry.confirm = "Có chắc chắn chuyển số lũy kế không?";
    // This carry writes its result straight away instead of leaving it for the user to save, which
    // is one more reason for the question before it.
    carry.writeAtOnce = true;
    // Both fields are needed: the same ma_muc can occur under several classifications, and
    // matching by it alone could put one classification's sum on another's line.
    carry.transfer.lineKeys = {"loai_khoan", "ma_muc"};
    carry.transfer.rowKeys = {"loai_khoan", "ma_muc"};
    carry.transfer.targets = {{"tong_lk", "tong_ps", "tong_ps"}};
    carry.transfer.whenEmpty = {{"tong_lk", "tong_ps"}};
    b12.actions.push_back(carry);
    out.push_back(b12);

    // The elements of an initializer list are const, so each is copied into p first and that copy
    // can then be moved into the list.
    for (StatementProfile p : {b01qt(), f0101(), b06Part1(), b06Part2(), b061Part2(), b07Part1(), b07Part2()})
        out.push_back(std::move(p));
    return out;
}

} // namespace

const std::vector<StatementProfile>& SettlementProfiles() {
    // Built on the first call and once only, even if threads call at the same time, as the
    // language guarantees for a local static. The reference returned stays valid until the program
    // ends.
    static const std::vector<StatementProfile> profiles = build();
    return profiles;
}

void AddSettlementProfiles(ProfileRegistry& registry) {
    registry.Add(SettlementProfiles());
}
