#include "bctcprofiles.h"

#include "asciitext.h"
#include "statements.h"

#include <algorithm>
#include <cctype>

namespace {

ColumnSpec hidden(const char* field) {
    ColumnSpec c;
    c.field = field;
    c.visible = false;
    c.editable = false;
    return c;
}

ColumnSpec text(const char* field, const char* caption, int width) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

ColumnSpec money(const char* field, const char* caption, std::vector<std::string> bands = {}) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = 150;
    c.amount = true;
    c.bands = std::move(bands);
    return c;
}

// What B01, B02 and B03a share: the launcher, the line columns, the formula pass and the save.
StatementProfile statement(const char* id, const char* caption, const char* maBc) {
    StatementProfile p;
    p.id = id;
    p.caption = caption;
    p.maBc = maBc;
    p.table = "kveth.b0tc";
    p.keyFields = "ma_dv2;nam;id";
    p.columns = {hidden("id"),
                 hidden("ma_dv2"),
                 hidden("ma_dv"),
                 hidden("qui"),
                 hidden("nam"),
                 hidden("ma_bc"),
                 hidden("ma_ct"),
                 hidden("thuyet_minh"),
                 hidden("kieuin"),
                 hidden("chitiet"),
                 hidden("congthuc"),
                 text("stt", "STT", 57),
                 text("ten_hieu", "Chỉ tiêu", 410),
                 text("ma_hieu", "Mã số", 70)};
    p.rows.focus = FocusRule::NotK;
    p.rows.startColumn = "so_cuoi";
    p.rows.landing = "so_cuoi";
    p.formula.enabled = true;
    p.formula.columns = {"so_dau", "so_cuoi"};
    p.actions = {{ActionKind::Recompute, "Tính công thức", "cxButton3"}};
    p.save.completion = SaveCompletion::MessageBox;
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
    b01.columns.push_back(hidden("ma_hieux"));
    b01.columns.push_back(money("so_cuoi", "Số cuối năm"));
    b01.columns.push_back(money("so_dau", "Số đầu năm"));
    b01.rows.shading = ShadingRule::ByCode;
    b01.rows.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    b01.rows.enterFrom = "so_dau";
    out.push_back(b01);

    StatementProfile b02 =
        statement("TvB02TC0Form/TvB02TCForm", "Nhập báo cáo kết quả hoạt động (B02/BCTC)", "B02TC");
    b02.launcher.quarterEnabled = true;
    b02.launcher.listStmt = Statements::BctcList;
    b02.calls = {Statements::BctcB02Create, Statements::BctcB02Delete};
    b02.openStmt = Statements::BctcLines;
    b02.columns.push_back(money("so_cuoi", "Năm nay"));
    ColumnSpec lastYear = money("so_dau", "Năm trước");
    lastYear.visible = false;
    b02.columns.push_back(lastYear);
    b02.rows.shading = ShadingRule::ByNumberedHeading;
    b02.rows.enterFrom = "so_cuoi";
    out.push_back(b02);

    StatementProfile b03 = b02;
    b03.id = "TvB03ATC0Form/TvB03ATCForm";
    b03.caption = "Nhập báo cáo lưu chuyển tiền tệ (theo phương pháp trực tiếp) (B03a/BCTC)";
    b03.maBc = "B03TC";
    b03.launcher.quarterEnabled = false;
    b03.launcher.listStmt = Statements::BctcList;
    b03.calls = {Statements::BctcB03Create, Statements::BctcB03Delete};
    b03.openStmt = Statements::BctcB03Lines;
    out.push_back(b03);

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
    tb.shape.groupField = "loai_tk";
    tb.shape.sumColumns = {"du_no1", "du_co1", "ps_no", "ps_co", "lk_no", "lk_co"};
    tb.shape.footerExcludePrefixes = {"N", "0"};
    tb.shape.footerCodeField = "tk";
    ColumnSpec account = text("tk", "TK", 94);
    account.bands = {"Tài khoản"};
    account.editable = false;
    account.focusable = false;
    account.frozen = true;
    tb.columns = {hidden("loai_tk"),
                  account,
                  money("du_no1", "Nợ", {"Số dư đầu kỳ"}),
                  money("du_co1", "Có", {"Số dư đầu kỳ"}),
                  money("ps_no", "Nợ", {"Số phát sinh trong kỳ"}),
                  money("ps_co", "Có", {"Số phát sinh trong kỳ"}),
                  money("lk_no", "Nợ", {"Số lũy kế từ đầu năm"}),
                  money("lk_co", "Có", {"Số lũy kế từ đầu năm"}),
                  hidden("ma_dv"),
                  hidden("qui"),
                  hidden("nam"),
                  hidden("ma_dv2"),
                  hidden("id")};
    tb.rows.focus = FocusRule::All;
    tb.rows.startColumn = "du_no1";
    tb.rows.landing = "du_no1";
    tb.rows.enterFrom = "lk_co";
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
    static const std::vector<StatementProfile> profiles = build();
    return profiles;
}

const StatementProfile* FindBctcProfile(std::string_view reportCode) {
    std::string code = trimBlanks(reportCode);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    if (code == "B03ATC")
        code = "B03TC";
    for (const auto& p : BctcProfiles())
        if (p.maBc == code)
            return &p;
    return nullptr;
}
