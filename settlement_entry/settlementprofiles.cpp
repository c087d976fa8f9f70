#include "settlementprofiles.h"

#include "columnspecs.h"
#include "profileregistry.h"
#include "statements.h"

namespace {

ColumnSpec fixed(ColumnSpec c) {
    c.editable = false;
    c.focusable = false;
    return c;
}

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
    p.keyFields = "ma_dv2;nam;id";
    p.save.completion = SaveCompletion::MessageBox;
    return p;
}

// Part I as a pivot: a line per template line, a band "Khoản …" of the unit's and the approved amount per
// ticked classification, both totalled over every classification; formulas recomputed on every edit.
StatementProfile pivotPart1(const char* id, const char* caption, const char* maBc,
                            std::vector<std::string> otherCodes, StatementName stored, const char* table,
                            StatementName remove, StatementName list, const char* unitTotalCaption) {
    StatementProfile p = settlement(id, caption, maBc, std::move(otherCodes));
    p.launcher.listStmt = list;
    p.calls.remove = remove;
    p.shape.kind = ShapeKind::Pivot;
    p.columns = HiddenColumns({"ma_ct", "kieuin", "chitiet", "congthuc"});
    p.columns.push_back(fixed(TextColumn("stt", "STT", 39)));
    p.columns.push_back(fixed(TextColumn("ten_hieu", "Chỉ tiêu", 460)));
    p.columns.push_back(fixed(TextColumn("ma_hieu", "Mã số", 46)));
    ColumnSpec unitTotal = fixed(MoneyColumn("tong_dv", unitTotalCaption));
    unitTotal.width = 111;
    ColumnSpec total = fixed(MoneyColumn("tong", "Tổng số phê duyệt"));
    total.width = 120;
    p.columns.push_back(unitTotal);
    p.columns.push_back(total);
    p.headerHeight = 45;
    p.rows.focus = FocusRule::NotK;
    p.rows.shading = ShadingRule::KHeadings;
    p.formula.enabled = true;
    p.formula.everyPivotColumn = true;
    p.formula.match = FormulaMatch::FirstExact;
    p.formula.lines = FormulaLines::KOnly;
    p.formula.kWithoutFormula = KWithoutFormula::Keep;
    p.formula.onButton = false;
    p.formula.onEveryEdit = true;
    p.pivot.linesStmt = Statements::QtPivotLines;
    p.pivot.columnsStmt = Statements::QtClassifications;
    p.pivot.storedStmt = stored;
    p.pivot.newIdsStmt = Statements::QtNewIds;
    p.pivot.storedTable = table;
    p.pivot.measures = {{"_DV", "Số đơn vị", "tien_dv", "tong_dv"}, {"", "Số phê duyệt", "tien", "tong"}};
    p.pivot.preTicked = {"040041"};
    Action copy(ActionKind::CopyColumns, "Chuyển số đơn vị thành số phê duyệt", "btChuyenPD");
    copy.copies = {{"", "_DV"}};
    copy.recompute = true;
    p.actions = {Action(ActionKind::AddClassifications, "Thêm loại khoản", "btThemMuc"), copy};
    return p;
}

// Part II: rows by khoản and mục, an item's heading row (no sub-item) drawn as a heading; the launcher makes
// the rows of classification 040/041 for the ticked items first.
StatementProfile part2(const char* id, const char* caption, const char* maBc,
                       std::vector<std::string> otherCodes, StatementName open, const char* table,
                       StatementName create, StatementName remove, StatementName list,
                       StatementName insertItems) {
    StatementProfile p = settlement(id, caption, maBc, std::move(otherCodes));
    p.launcher.listStmt = list;
    p.launcher.createValues = {{"ploai", "040"}, {"pkhoan", "041"}};
    p.calls = {create, remove};
    p.openStmt = open;
    p.table = table;
    p.shape.kind = ShapeKind::Grouped;
    p.shape.groups = {{"khoan", "Khoản"}, {"muc", "Mục"}};
    p.shape.groupColumnCaption = "Khoản, mục";
    p.shape.sumColumns = {"tong_ps"};
    p.shape.collapsedGroups =
        "7100,7150,7200,7350,7400,7600,7700,7900,8000,8050,8150,8550,9100,9200,9250,9300,"
        "9350,9400,9700,";
    p.shape.expandChoice = true;
    p.columns =
        HiddenColumns({"id", "ma_dv2", "nam", "qui", "ma_dv", "ma_bc", "loai_khoan", "muc", "ten_ct"});
    ColumnSpec subItem = fixed(TextColumn("tieu_muc", "Tiểu mục", 90));
    p.columns.push_back(subItem);
    p.columns.push_back(TextColumn("tiet", "Tiết", 80));
    p.columns.push_back(MoneyColumn("tong_ps", "Số tiền"));
    p.rows.focus = FocusRule::All;
    p.rows.headingWhenNull = "tieu_muc";
    p.rows.startColumn = "tong_ps";
    p.rows.enterFrom = "tong_ps";
    p.rows.landing = "tong_ps";
    Action add(ActionKind::AddItems, "Thêm mục", "btThemMuc");
    add.fetch.fill = insertItems;
    p.actions = {add};
    return p;
}

std::vector<StatementProfile> build() {
    std::vector<StatementProfile> out;

    StatementProfile b0 = pivotPart1("TvB0QT0Form/TvB0QTXForm", "Nhập Báo cáo B01.1/BCQT - Phần I", "B011QT",
                                     {"B011AQT", "B015QT", "B015AQT", "B019QT", "B0191QT"},
                                     Statements::B0qtp1Stored, "kveth.b0qtp1", Statements::B0qtp1Delete,
                                     Statements::B0qtp1List, "Tổng số đơn vị báo cáo");
    Action cumulative(ActionKind::CarryCumulative, "Chuyển số lũy kế", "btChuyenLK");
    cumulative.fetch.fill = Statements::B0qtp1Sums;
    cumulative.reportCodes = {"B011AQT"};
    b0.actions.push_back(cumulative);
    out.push_back(b0);

    StatementProfile b14 = pivotPart1(
        "TVB014P10Form/TVB014P1XForm",
        "Nhập Báo cáo quyết toán chi hoạt động nguồn phí được khấu trừ, để lại (B01.4/BCQT-Phần I)", "B014QT",
        {"B0141QT"}, Statements::B014qtp1Stored, "kveth.b014qtp1", Statements::B014qtp1Delete,
        Statements::B014qtp1List, "Tổng số đơn vị báo cáo");
    b14.launcher.secondCode = feeItem("Chưa chọn phí, lệ phí cần nhập");
    b14.pivot.secondKey = "ma_dt";
    out.push_back(b14);

    StatementProfile b18 =
        pivotPart1("TVB018P10Form/TVB018P1XForm",
                   "Nhập Báo cáo quyết toán chi hoạt động bằng nguồn kinh phí khác (B01.8/BCQT- Phần I)",
                   "B018QT", {"B018AQT"}, Statements::B018qtp1Stored, "kveth.b018qtp1",
                   Statements::B018qtp1Delete, Statements::B018qtp1List, "Tổng số đươn vị báo cáo");
    b18.launcher.secondCode = otherSource("Chưa chọn nguồn kinh phí cần nhập");
    b18.pivot.secondKey = "ma_dt";
    b18.pivot.storedNullAsZero = true;
    out.push_back(b18);

    StatementProfile b13 = settlement(
        "TVB013P10Form/TVB013P1Form",
        "Báo cáo quyết toán chi kinh phí hoạt động nghiệp vụ (mật phí)  (B01.3/BCQT)", "B013QT", {});
    b13.launcher.listStmt = Statements::B013qtp1List;
    b13.calls = {Statements::B013qtp1Create, Statements::B013qtp1Delete};
    b13.openStmt = Statements::B013qtp1Lines;
    b13.table = "kveth.b013qtp1";
    b13.columns = RowKeyColumns({"kieuin", "chitiet", "congthuc", "ntb", "ntb_dv"});
    for (ColumnSpec c : {TextColumn("stt", "TT", 40), TextColumn("ten_hieu", "Chỉ tiêu", 420),
                         TextColumn("ma_hieu", "Mã số", 50)}) {
        c = fixed(c);
        c.frozen = true;
        c.bands = {"Chỉ tiêu"};
        b13.columns.push_back(c);
    }
    for (const char* band : {"Số đơn vị", "Số phê duyệt"}) {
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
    b13.rows.startColumn = "nannd_dv";
    b13.rows.enterFrom = "ncsnd";
    b13.rows.landing = "nannd_dv";
    b13.formula.enabled = true;
    b13.formula.columns = {"nannd", "nannd_dv", "ncsnd", "ncsnd_dv"};
    b13.formula.match = FormulaMatch::FirstCaseFold;
    b13.formula.lines = FormulaLines::KOnly;
    b13.formula.kWithoutFormula = KWithoutFormula::Null;
    b13.formula.onOpen = false;
    b13.formula.onButton = false;
    b13.formula.onEveryEdit = true;
    // TB is kept but not shown, and stays out of the totals on opening and after every edit alike.
    b13.cellRules = {{CellRuleKind::Sum, {"nannd", "ncsnd"}, "tong_so", {"nannd", "ncsnd"}},
                     {CellRuleKind::Sum, {"nannd_dv", "ncsnd_dv"}, "tong_so_dv", {"nannd_dv", "ncsnd_dv"}}};
    b13.cellRulesOnEveryLine = true;
    Action copy(ActionKind::CopyColumns, "Chuyển số đơn vị thành số phê duyệt", "btChuyenPD");
    copy.copies = {
        {"nannd", "nannd_dv"}, {"ncsnd", "ncsnd_dv"}, {"ntb", "ntb_dv"}, {"tong_so", "tong_so_dv"}};
    b13.actions = {copy};
    out.push_back(b13);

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

    StatementProfile b12 =
        part2("TVB012QTP20Form/TVB012QTP2Form", "Nhập Báo cáo B01.1a/BCQT - Phần II", "B011AQT", {},
              Statements::B0qtp2Lines, "kveth.b0qtp2", Statements::B0qtp2Create, Statements::B0qtp2Delete,
              Statements::B0qtp2List, Statements::B0qtp2InsertItems);
    for (auto& c : b12.columns)
        if (c.field == "tong_ps")
            c.caption = "Trong kỳ";
    b12.columns.push_back(MoneyColumn("tong_lk", "Lũy kế từ đầu năm"));
    b12.shape.sumColumns = {"tong_ps", "tong_lk"};
    b12.rows.enterFrom = "tong_lk";
    Action carry(ActionKind::CarryCumulative, "Chuyển số lũy kế", "cxButton2");
    carry.fetch.fill = Statements::B0qtp2PriorSums;
    b12.actions.push_back(carry);
    out.push_back(b12);
    return out;
}

} // namespace

const std::vector<StatementProfile>& SettlementProfiles() {
    static const std::vector<StatementProfile> profiles = build();
    return profiles;
}

void AddSettlementProfiles(ProfileRegistry& registry) {
    registry.Add(SettlementProfiles());
}
