/*
 * Describes data entry statements as plain data: titles, database calls, columns, cursor movement,
 * formulas and buttons. Shared defaults come from statement(), which notes() extends for the
 * notes-like reports, and build() then adjusts a copy for each report before appending it to the
 * list. Because profiles are copied by value, the order of the steps matters: a report derived
 * from another inherits whatever was set up to that point, and changes made after a push do not
 * reach the stored copy. The finished list is built once and registered together with the
 * consolidating unit's list.
 */
#include "bctcprofiles.h"

#include "bctcthprofiles.h"
#include "profileregistry.h"

#include "columnspecs.h"
#include "statements.h"

namespace {

// What B01, B02 and B03a share: the launcher, the line columns, the formula pass and the save.
StatementProfile statement(const char* id, const char* caption, const char* maBc) {
    // Launcher options, create and delete calls, the opening statement, shading and the column
    // Enter leaves from are not set here, so each caller has to supply those it needs.
    StatementProfile p;
    p.id = id;
    p.caption = caption;
    p.maBc = maBc;
    p.table = "kveth.b0tc";
    p.keyFields = "ma_dv2;nam;id";
    p.columns = RowKeyColumns({"thuyet_minh", "kieuin", "chitiet", "congthuc"});
    p.columns.push_back(TextColumn("stt", "STT", 57));
    p.columns.push_back(TextColumn("ten_hieu", "Chỉ tiêu", 410));
    p.columns.push_back(TextColumn("ma_hieu", "Mã số", 70));
    p.rows.focus = FocusRule::NotK;
    // The cursor and formula settings name so_cuoi and so_dau, but no such columns are added here.
    // Every caller must add both, even when one of them stays hidden.
    p.rows.startColumn = "so_cuoi";
    p.rows.landing = "so_cuoi";
    p.formula.enabled = true;
    p.formula.columns = {"so_dau", "so_cuoi"};
    p.actions = {{ActionKind::Recompute, "Tính công thức", "cxButton3", {}}};
    p.save.completion = SaveCompletion::MessageBox;
    return p;
}

// What B04, B04a and B05 share: the template's code and formula, eleven amounts summed over every line of a
// code in whole numbers, the line total following its details, no pass at opening.
StatementProfile notes(const char* id, const char* caption, const char* maBc) {
    StatementProfile p = statement(id, caption, maBc);
    p.launcher.quarterEnabled = false;
    p.launcher.listStmt = Statements::BctcList;
    p.openStmt = Statements::BctcNotesLines;
    // Replaces the columns from statement() instead of adding to them, since stt and ten_hieu come
    // back below as read-only columns and ma_hieu moves in among the row key columns. cot8 and
    // cot9 are declared here too, which is why the loop further down stops at cot7.
    p.columns = RowKeyColumns({"thuyet_minh", "kieuin", "chitiet", "congthuc", "ma_hieu", "congthuc_mau",
                               "ma_hieu_mau", "cot8", "cot9"});
    ColumnSpec stt = TextColumn("stt", " ", 57);
    ColumnSpec name = TextColumn("ten_hieu", "Chỉ tiêu", 410);
    ColumnSpec total = MoneyColumn("tong_cong", "Tổng cộng");
    ColumnSpec customer = TextColumn("ma_kh", "Mã khách hàng", 100);
    ColumnSpec customerName = TextColumn("ten_kh", "Tên khách hàng", 300);
    total.visible = customer.visible = customerName.visible = false;
    total.zeroAsEmpty = false;
    // The loop works through pointers so the flags are set on each column before its copy is
    // stored. The order of this list is also the column order.
    for (ColumnSpec* c : {&stt, &name, &total, &customer, &customerName}) {
        c->editable = false;
        c->focusable = false;
        p.columns.push_back(*c);
    }
    ColumnSpec end = MoneyColumn("so_cuoi", "Số cuối năm");
    ColumnSpec start = MoneyColumn("so_dau", "Số đầu năm");
    end.width = start.width = 140;
    p.columns.push_back(end);
    p.columns.push_back(start);
    // cot1 to cot7 start hidden and without captions. A report that uses them turns them on and
    // names them, as B04a does; the others still carry them for the formulas.
    for (int i = 1; i <= 7; ++i) {
        std::string field = "cot" + std::to_string(i);
        ColumnSpec c = MoneyColumn("", "");
        c.field = field;
        c.width = 137;
        c.visible = false;
        c.zeroAsEmpty = false;
        p.columns.push_back(c);
    }
    p.headerHeight = 60;
    p.rows.shading = ShadingRule::KLines;
    p.rows.enterFrom = "so_cuoi";
    p.formula.columns = {"so_dau", "so_cuoi", "cot1", "cot2", "cot3",     "cot4",
                         "cot5",   "cot6",    "cot7", "cot8", "tong_cong"};
    p.formula.match = FormulaMatch::SumAll;
    p.formula.lines = FormulaLines::AnyWithFormula;
    p.formula.kColumns = {"so_dau", "so_cuoi"};
    p.formula.roundTerms = true;
    // The total is derived from its parts after the formulas, so it is the sum of cot1 to cot8 on
    // that line.
    p.formula.derived = {{"tong_cong", {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "cot8"}}};
    p.formula.codeField = "ma_hieu_mau";
    p.formula.formulaField = "congthuc_mau";
    p.formula.onOpen = false;
    const std::vector<std::string> details = {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7"};
    // Keeps tong_cong in step while amounts are typed. Its summed columns have to match the
    // derived total above, otherwise a typed line and a recomputed line would show different
    // totals. For example, 100 in cot1 and 50 in cot2 with the rest at zero give 150.
    p.cellRules = {{CellRuleKind::Sum,
                    details,
                    "tong_cong",
                    {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "cot8"}}};
    return p;
}

std::vector<StatementProfile> build() {
    std::vector<StatementProfile> out;

    StatementProfile b01 =
        statement("TvB01TC0Form/TvB01TCForm", "Nhập báo cáo tình hình tài chính (B01/BCTC)", "B01TC");
    b01.launcher.quarterEnabled = false;
    b01.launcher.listStmt = Statements::BctcList;
    b01.calls = {Statements::BctcB01Create, Statements::BctcB01Delete};
    b01.openStmt = Statements::BctcLines;
    b01.columns.push_back(HiddenColumn("ma_hieux"));
    // The amounts are appended after the line columns, so the push order fixes what the user sees:
    // the closing figure comes before the opening one.
    b01.columns.push_back(MoneyColumn("so_cuoi", "Số cuối năm"));
    b01.columns.push_back(MoneyColumn("so_dau", "Số đầu năm"));
    b01.rows.shading = ShadingRule::ByCode;
    b01.rows.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    // Entry begins in so_cuoi, and Enter in so_dau, the last amount, moves on to so_cuoi of the
    // next line.
    b01.rows.enterFrom = "so_dau";
    out.push_back(b01);

    StatementProfile b02 =
        statement("TvB02TC0Form/TvB02TCForm", "Nhập báo cáo kết quả hoạt động (B02/BCTC)", "B02TC");
    b02.launcher.quarterEnabled = true;
    b02.launcher.listStmt = Statements::BctcList;
    b02.calls = {Statements::BctcB02Create, Statements::BctcB02Delete};
    b02.openStmt = Statements::BctcLines;
    b02.columns.push_back(MoneyColumn("so_cuoi", "Năm nay"));
    ColumnSpec lastYear = MoneyColumn("so_dau", "Năm trước");
    // Hidden but not dropped, because the formula pass inherited from statement() still lists
    // so_dau. With one visible amount, Enter leaves the line from so_cuoi.
    lastYear.visible = false;
    b02.columns.push_back(lastYear);
    b02.rows.shading = ShadingRule::ByNumberedHeading;
    b02.rows.enterFrom = "so_cuoi";
    out.push_back(b02);

    // Starts as a full copy of B02, including its amount captions, the hidden so_dau and the
    // shading. Any later change to B02 above this line therefore also reaches this report and the
    // B03b copied from it.
    StatementProfile b03 = b02;
    b03.id = "TvB03ATC0Form/TvB03ATCForm";
    b03.caption = "Nhập báo cáo lưu chuyển tiền tệ (theo phương pháp trực tiếp) (B03a/BCTC)";
    b03.maBc = "B03TC";
    b03.otherCodes = {"B03ATC"};
    b03.launcher.quarterEnabled = false;
    b03.launcher.listStmt = Statements::BctcList;
    b03.calls = {Statements::BctcB03Create, Statements::BctcB03Delete};
    b03.openStmt = Statements::BctcB03Lines;
    out.push_back(b03);

    StatementProfile b03b = b03;
    b03b.id = "TvB03BTC0Form/TvB03BTCForm";
    b03b.caption = "Nhập báo cáo lưu chuyển tiền tệ (theo phương pháp gián tiếp) (B03b/BCTC)";
    b03b.maBc = "B03BTC";
    // Without this, the copy would keep B03ATC, which belongs to the direct-method report.
    b03b.otherCodes.clear();
    b03b.calls = {Statements::BctcB03bCreate, Statements::BctcB03bDelete};
    b03b.openStmt = Statements::BctcB03bLines;
    Action fetch{ActionKind::FetchMerge, "Lấy số liệu từ các báo cáo", "cxButton1", {}};
    fetch.fetch.fill = Statements::BctcB03bFill;
    fetch.fetch.read = Statements::BctcB03bFetched;
    fetch.fetch.key = "ma_hieu";
    fetch.fetch.columns = {"so_dau", "so_cuoi"};
    fetch.fetch.skipKeys = {"602", "607"};
    // Appended to the inherited list, so the recompute button stays first, followed by the fetch
    // and the export.
    b03b.actions.push_back(fetch);
    b03b.actions.push_back({ActionKind::Export, "Kết xuất excel", "cxButton2", {}});
    // Adjacent literals join into one HTML text. It tells the user which lines must be taken from
    // subordinate units, such as the exchange difference: debit 413 against credit 515, less
    // credit 413 against debit 515.
    b03b.note = "<p><b>Chú ý:  các chỉ tiêu sau phải lấy từ số liệu từ đơn vị cấp dưới</b></p>"
                "<p><b><i>Chỉ tiêu Lãi/lỗ chênh lệch tỷ giá:</i></b>  bằng  (Số PS bên <b>Nợ TK 413</b> đối "
                "ứng với bên <b>Có 515</b>) <u>trừ đi (-)</u> (Số PS bên <b>Có TK 413</b> đối ứng với bên "
                "<b>Nợ 515</b>)</p>"
                "<p><b><i>Chỉ tiêu Thu khác từ hoạt động chính:</i></b> Lấy số phát sinh <b>Nợ TK 111, 112, "
                "113</b> đối ứng với bên <b>Có TK 431</b></p>";
    out.push_back(b03b);

    StatementProfile b04 =
        notes("TvB04TC0Form/TvB04TCForm", "Nhập Thuyết minh báo cáo tài chính (B04/BCTC)", "B04TC");
    b04.calls = {Statements::BctcB04Create, Statements::BctcB04Delete};
    b04.rows.notesLayout = true;
    out.push_back(b04);

    StatementProfile b04a = notes("TvB04ATC0Form/TvB04ATCForm", "Nhập B04a/BCTC", "B04ATC");
    b04a.calls = {Statements::BctcB04aCreate, Statements::BctcB04aDelete};
    // The order is significant: entry 0 captions cot1 and entry 6 captions cot7.
    const char* infrastructure[] = {"TSHT đường bộ", "TSHT đường sắt quốc gia", "TSHT đường thủy nội địa",
                                    "TSHT hàng hải", "TSHT đường hàng không",   "TSHT thủy lợi",
                                    "TSHT khác"};
    for (auto& c : b04a.columns) {
        if (c.field == "stt")
            c.width = 87;
        else if (c.field == "ten_hieu")
            c.width = 513;
        else if (c.field == "so_cuoi" || c.field == "so_dau" || c.field == "ma_kh" || c.field == "ten_kh")
            c.visible = false;
        else if (c.field == "tong_cong")
            c.visible = true;
        else if (c.field.starts_with("cot") && c.field < "cot8") {
            // The digit after cot picks the caption, so cot3 gives '3' - '1' = 2, the third name.
            // The string comparison keeps out cot8 and cot9, which would index past the seven
            // names. It holds only for single-digit suffixes, since cot10 also sorts before cot8.
            c.visible = true;
            c.caption = infrastructure[c.field[3] - '1'];
        }
    }
    // Moved off so_cuoi, which is hidden in this report; entry runs from cot1 to cot7 and then to
    // cot1 of the next line.
    b04a.rows.startColumn = "cot1";
    b04a.rows.enterFrom = "cot7";
    b04a.rows.landing = "cot1";
    out.push_back(b04a);

    StatementProfile b05 = notes("TvB05TC0Form/TvB05TCForm", "Nhập báo cáo B05/BCTC", "B05TC");
    b05.calls = {Statements::BctcB05Create, Statements::BctcB05Delete};
    // Must run before the net asset columns are added below, or those would be hidden and locked
    // as well.
    for (auto& c : b05.columns)
        if (c.amount || c.field == "ma_kh" || c.field == "ten_kh") {
            c.visible = false;
            c.editable = false;
        }
    // Each row holds field, caption and band. tk4311 and tk4318 stand next to each other and name
    // the same band, so they can share one band cell.
    const char* const netAssets[][3] = {{"tk411", "Vốn góp", ""},
                                        {"tk413", "Chênh lệch tỷ giá", ""},
                                        {"tk421", "Thặng dư/thâm hụt lũy kế", ""},
                                        {"tk4311", "Quỹ phát triển hoạt động sự nghiệp", "Quỹ thuộc đơn vị"},
                                        {"tk4318", "Quĩ khác", "Quỹ thuộc đơn vị"},
                                        {"tk4681", "Kinh phí cải cách tiền lương", ""},
                                        {"tk4688", "Kinh phí khác mang sang năm sau", ""}};
    // Rebuilt in the loop alongside the columns, so the formulas cover exactly the net asset
    // fields.
    b05.formula.columns.clear();
    for (const auto& [field, caption, band] : netAssets) {
        ColumnSpec c =
            MoneyColumn(field, caption, *band ? std::vector<std::string>{band} : std::vector<std::string>{});
        c.width = 150;
        c.zeroAsEmpty = false;
        b05.columns.push_back(c);
        b05.formula.columns.push_back(field);
    }
    b05.formula.kWithoutFormula = KWithoutFormula::Keep;
    b05.formula.kColumns.clear();
    // The derived total and the cell rule from notes() work on tong_cong and the cot columns,
    // which this report hides and no longer computes, so both are dropped.
    b05.formula.derived.clear();
    b05.cellRules.clear();
    b05.rows.startColumn = "tk411";
    b05.rows.enterFrom = "tk4688";
    b05.rows.landing = "tk411";
    Action cdtk{ActionKind::FetchMerge, "Lấy số liệu từ bảng CĐTK", "cxButton1", {}};
    cdtk.fetch.fill = Statements::BctcB05Fill;
    cdtk.fetch.read = Statements::BctcB05Fetched;
    cdtk.fetch.key = "ma_ct";
    // Repeats the field names of netAssets by hand, so a column added there has to be added here
    // too if it is to be fetched.
    cdtk.fetch.columns = {"tk411", "tk413", "tk421", "tk4311", "tk4318", "tk4681", "tk4688"};
    cdtk.fetch.browse = true;
    cdtk.fetch.recompute = false;
    b05.actions.push_back(cdtk);
    out.push_back(b05);

    StatementProfile c08 = statement("TvC080Form/TvC08Form", "Nhập báo cáo C08", "C08");
    c08.launcher.quarterEnabled = false;
    c08.launcher.listStmt = Statements::BctcList;
    c08.calls = {Statements::BctcC08Create, Statements::BctcC08Delete};
    c08.openStmt = Statements::BctcC08Lines;
    // Only the line columns exist at this point; the amount gets its own width when it is created
    // below.
    for (auto& c : c08.columns)
        if (c.field == "ten_hieu")
            c.width = 598;
        else if (c.field == "ma_hieu")
            c.width = 47;
    ColumnSpec c08End = MoneyColumn("so_cuoi", "Số cuối năm");
    c08End.width = 166;
    c08.columns.push_back(c08End);
    // Never shown here, yet kept because the formula columns set by statement() include it.
    c08.columns.push_back(HiddenColumn("so_dau"));
    c08.rows.shading = ShadingRule::ByCode;
    c08.rows.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    c08.rows.enterFrom = "so_cuoi";
    out.push_back(c08);

    // Built from an empty profile instead of statement(): the trial balance has its own table, a
    // key without nam, and no formula pass.
    StatementProfile tb;
    tb.id = "TVCDTK0Form/TVCDTKForm";
    tb.caption = "Nhập bảng cân đối tài khoản";
    tb.maBc = "CDTK";
    tb.launcher.quarterEnabled = true;
    tb.launcher.listStmt = Statements::CdtkList;
    tb.calls = {Statements::CdtkCreate, Statements::CdtkDelete};
    tb.openStmt = Statements::CdtkLines;
    tb.table = "kveth.cdtk";
    tb.keyFields = "ma_dv2;id";
    tb.shape.kind = ShapeKind::Grouped;
    tb.shape.groups = {{"loai_tk", ""}};
    tb.shape.groupColumnCaption = "Loại tài khoản";
    tb.shape.sumColumns = {"du_no1", "du_co1", "ps_no", "ps_co", "lk_no", "lk_co"};
    // Rows whose tk begins with N or 0 are left out of the footer sums of the six amount columns.
    tb.shape.footerExcludePrefixes = {"N", "0"};
    tb.shape.footerCodeField = "tk";
    ColumnSpec account = TextColumn("tk", "TK", 94);
    account.bands = {"Tài khoản"};
    account.editable = false;
    account.focusable = false;
    account.frozen = true;
    // Debit and credit columns of the same band must stay next to each other, because a band cell
    // only spans neighbours with the same band path.
    tb.columns = {HiddenColumn("loai_tk"),
                  account,
                  MoneyColumn("du_no1", "Nợ", {"Số dư đầu kỳ"}),
                  MoneyColumn("du_co1", "Có", {"Số dư đầu kỳ"}),
                  MoneyColumn("ps_no", "Nợ", {"Số phát sinh trong kỳ"}),
                  MoneyColumn("ps_co", "Có", {"Số phát sinh trong kỳ"}),
                  MoneyColumn("lk_no", "Nợ", {"Số lũy kế từ đầu năm"}),
                  MoneyColumn("lk_co", "Có", {"Số lũy kế từ đầu năm"}),
                  HiddenColumn("ma_dv"),
                  HiddenColumn("qui"),
                  HiddenColumn("nam"),
                  HiddenColumn("ma_dv2"),
                  HiddenColumn("id")};
    tb.rows.focus = FocusRule::All;
    tb.rows.startColumn = "du_no1";
    tb.rows.landing = "du_no1";
    tb.rows.enterFrom = "lk_co";
    // The limit of 2 locks the cumulative columns in quarter 1, when the year to date equals the
    // period. The copy rules below fill them instead: 500 typed in ps_no also appears in lk_no.
    // Enter then leaves the line from ps_co, as lk_co cannot be edited.
    tb.rows.lockBelowQuarter = 2;
    tb.rows.lockedColumns = {"lk_no", "lk_co"};
    tb.rows.enterFromWhenLocked = "ps_co";
    tb.cellRules = {{CellRuleKind::Copy, {"ps_no"}, "lk_no", {"ps_no"}, 2},
                    {CellRuleKind::Copy, {"ps_co"}, "lk_co", {"ps_co"}, 2}};
    tb.save.completion = SaveCompletion::WaitNote;
    tb.save.errorPrefix = "Lỗi ghi dữ liệu:";
    out.push_back(tb);
    return out;
}

} // namespace

const std::vector<StatementProfile>& BctcProfiles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const std::vector<StatementProfile> profiles = build();
    return profiles;
}

void AddStatementProfiles(ProfileRegistry& registry) {
    registry.Add(BctcProfiles());
    registry.Add(BctcThProfiles());
}
