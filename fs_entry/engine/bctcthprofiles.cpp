/*
 * Describes the statements of a consolidating unit: those sent up by intermediate units, the
 * unit's own consolidated ones, and the worksheet for eliminating internal transactions. The
 * statements are layered: oneAmount() sets the common line layout, sentUp() or consolidated() adds
 * the table and launcher settings, and build() supplies calls, shading and titles. The worksheet
 * shares none of these layers and is assembled separately. As each layer overrides fields of the
 * one before, they have to be applied in that order.
 */
#include "bctcthprofiles.h"

#include "columnspecs.h"
#include "statements.h"

namespace {

// Takes the column by value and returns the changed copy, so it can wrap a freshly made column
// inside an expression. The column remains visible.
ColumnSpec fixed(ColumnSpec c) {
    c.editable = false;
    c.focusable = false;
    return c;
}

// Used for an amount that the formulas still need although the user never sees it.
ColumnSpec hiddenAmount(const char* field, const char* caption) {
    ColumnSpec c = MoneyColumn(field, caption);
    c.visible = false;
    c.editable = false;
    return c;
}

// The line columns of a statement: stt, "Chỉ tiêu", "Mã số", editable or not; B04 hides the code.
std::vector<ColumnSpec> lineColumns(bool editable, bool withCode) {
    std::vector<ColumnSpec> columns = {TextColumn("stt", "STT", 57), TextColumn("ten_hieu", "Chỉ tiêu", 410),
                                       TextColumn("ma_hieu", "Mã số", 70)};
    if (!editable)
        for (auto& c : columns)
            c = fixed(c);
    // Relies on ma_hieu being the last entry. The column is replaced, not removed, so the code is
    // still present in each row.
    if (!withCode)
        columns.back() = HiddenColumn("ma_hieu");
    return columns;
}

// A statement of the 3.101 family with one visible amount, "so_cuoi", where Enter goes on to the next line.
StatementProfile oneAmount(const char* id, const char* caption, const char* maBc, const char* endCaption,
                           const char* startCaption, bool editableLines, bool withCode) {
    // Leaves the table, opening statement and create and delete calls unset; the wrappers and
    // build() have to fill them in.
    StatementProfile p;
    p.id = id;
    p.caption = caption;
    p.maBc = maBc;
    p.keyFields = "ma_dv2;nam;id";
    p.columns = RowKeyColumns({"thuyet_minh", "kieuin", "chitiet", "congthuc", "cot_tc", "ma_hieux"});
    for (auto& c : lineColumns(editableLines, withCode))
        p.columns.push_back(c);
    ColumnSpec end = MoneyColumn("so_cuoi", endCaption);
    end.width = 138;
    p.columns.push_back(end);
    // The opening figure is hidden but still present, because formula.columns below lists it next
    // to so_cuoi.
    p.columns.push_back(hiddenAmount("so_dau", startCaption));
    p.rows.focus = FocusRule::NotK;
    // Start, landing and Enter all name the same column, so typing runs straight down so_cuoi from
    // line to line.
    p.rows.startColumn = "so_cuoi";
    p.rows.landing = "so_cuoi";
    p.rows.enterFrom = "so_cuoi";
    p.formula.enabled = true;
    p.formula.columns = {"so_dau", "so_cuoi"};
    p.actions = {{ActionKind::Recompute, "Tính công thức", "cxButton3", {}}};
    return p;
}

// The notes' look: numbered lines are headings and take no focus, captions wrap.
void numberedNotes(StatementProfile& p) {
    // Overrides the focus rule set by oneAmount(), so this has to be applied to a profile that is
    // already built.
    p.rows.focus = FocusRule::NotKNoStt;
    p.rows.shading = ShadingRule::ByNumbering;
    p.rows.captionAlign = CaptionAlignRule::CentreUncoded;
    p.wrapLines = true;
}

// The statements an intermediate unit sent up, per unit and quarter, in b0tc.
StatementProfile sentUp(const char* id, const char* caption, const char* maBc, const char* endCaption,
                        const char* startCaption, bool editableLines, bool withCode) {
    StatementProfile p = oneAmount(id, caption, maBc, endCaption, startCaption, editableLines, withCode);
    // The create and delete calls differ per report and are left to build(). The quarter choice
    // keeps its default here, and B04 switches it off itself.
    p.table = "kveth.b0tc";
    p.openStmt = Statements::BctcLines;
    p.launcher.listStmt = Statements::BctcList;
    return p;
}

// The consolidating unit's own consolidated statement of the year, in b0tcth: no unit, no quarter.
StatementProfile consolidated(const char* id, const char* caption, const char* maBc, const char* startCaption,
                              bool editableLines, bool withCode) {
    StatementProfile p = oneAmount(id, caption, maBc, "Năm nay", startCaption, editableLines, withCode);
    p.table = "kveth.b0tcth";
    // Its lines belong to no unit and no quarter.
    std::erase_if(p.columns, [](const ColumnSpec& c) { return c.field == "ma_dv" || c.field == "qui"; });
    // The launcher follows the table: with neither unit nor quarter on a line, there is nothing
    // for those two boxes to select.
    p.launcher.unitBox = false;
    p.launcher.quarterEnabled = false;
    // Added after the recompute action from oneAmount(), which already uses cxButton3, hence the
    // different button name.
    p.actions.push_back({ActionKind::Consolidate, "Lấy lại số liệu từ báo cáo", "cxButton1", {}});
    return p;
}

StatementProfile worksheet() {
    StatementProfile p;
    p.id = "TvS02BTH0Form/TvS02BTHForm";
    p.caption = "Chỉnh, sửa số liệu bảng tổng hợp các chỉ tiêu báo cáo tài chính (S02/BTH)";
    p.maBc = "S02BTH";
    p.launcher.unitBox = false;
    p.launcher.quarterEnabled = false;
    p.calls = {Statements::S02BthCreate, Statements::S02BthDelete};
    p.openStmt = Statements::S02BthLines;
    p.table = "kveth.s02bth";
    p.keyFields = "ma_dv2;nam;id";
    // Hidden does not mean unused: editcong decides below whether so_cong takes focus, and
    // congthuc_mau supplies the formulas. Removing either from this list would leave those
    // settings without their field.
    p.columns = HiddenColumns({"id", "ma_dv2", "nam", "ma_ct", "stt", "chitiet", "editcong", "ma_dv", "qui",
                               "ma_hieux", "thuyet_minh", "kieuin", "congthuc_mau"});
    p.columns.push_back(fixed(TextColumn("ten_hieu", "Chỉ tiêu", 410)));
    p.columns.push_back(fixed(TextColumn("ma_hieu", "Mã số", 70)));
    p.columns.push_back(MoneyColumn("so_tru", "Số liệu giao dịch nội bộ phải loại trừ"));
    ColumnSpec sum = MoneyColumn("so_cong", "Số liệu hợp cộng");
    // The combined figure takes focus only on lines whose editcong is C.
    sum.focusIfField = "editcong";
    sum.focusIfValue = "C";
    p.columns.push_back(sum);
    // Read-only because it is always a result: the cell rule computes it on ordinary lines and the
    // formulas on totals.
    p.columns.push_back(fixed(MoneyColumn("con_lai", "Số liệu sau loại trừ")));
    p.headerHeight = 45;
    p.rows.focus = FocusRule::NotK;
    p.rows.shading = ShadingRule::ByCode;
    p.rows.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    p.rows.startColumn = "so_tru";
    p.rows.enterFrom = "so_tru";
    p.rows.landing = "so_cong";
    // Totals follow the template's formulas after every change, so they always show the eliminations;
    // con_lai of a total is the total of con_lai, which equals its sum less its eliminations.
    p.formula.enabled = true;
    // Including con_lai is sound because subtraction carries through sums: lines of 100 less 30
    // and 50 less 20 leave 70 and 30, and their total of 100 equals 150 less 50.
    p.formula.columns = {"so_cong", "so_tru", "con_lai"};
    p.formula.formulaField = "congthuc_mau";
    p.formula.onOpen = false;
    p.formula.onButton = false;
    // With the passes at opening and on a button switched off, an edit is what brings the totals
    // up to date.
    p.formula.onEveryEdit = true;
    // The operand order matters: so_cong comes first and so_tru is taken from it, so 100 and 30
    // give 70. Both columns are listed as sources, so changing either one refreshes the result.
    p.cellRules = {{CellRuleKind::Difference, {"so_cong", "so_tru"}, "con_lai", {"so_cong", "so_tru"}, 5}};
    Action fetch{ActionKind::FetchMerge, "Lấy lại số liệu từ báo cáo", "cxButton3", {}};
    fetch.fetch.fill = Statements::S02BthFetch;
    fetch.fetch.key = "ma_ct";
    fetch.fetch.columns = {"so_cong", "so_tru"};
    // The sets cover each amount alone and both together, so one column can be fetched again
    // without overwriting manual changes in the other.
    fetch.fetch.choices = {{"so_cong"}, {"so_tru"}, {"so_cong", "so_tru"}};
    fetch.fetch.presetChoice = 2;
    // Assigned, not appended, so this is the profile's only action and cxButton3 is free for it.
    p.actions = {fetch};
    return p;
}

std::vector<StatementProfile> build() {
    std::vector<StatementProfile> out;

    // The two closing flags are editableLines and withCode: here the line texts are fixed and the
    // codes are shown.
    StatementProfile b01 =
        sentUp("TvB01TCDV0Form/TvB01TCDVForm", "Nhập báo cáo tình hình tài chính tổng hợp(B01/BCTC-TH)",
               "B01TCTH", "Số cuối năm", "Số đầu năm", false, true);
    b01.calls = {Statements::BctcDvB01Create, Statements::BctcDvB01Delete};
    b01.rows.shading = ShadingRule::ByCode;
    b01.rows.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    out.push_back(b01);

    // Unlike B01, the line columns are editable here, so the user may change captions and codes as
    // well as amounts.
    StatementProfile b02 =
        sentUp("TvB02TCDV0Form/TvB02TCDVForm", "Nhập báo cáo kết quả hoạt động tổng hợp (B02/BCTC-TH)",
               "B02TCTH", "Năm nay", "Năm trước", true, true);
    b02.calls = {Statements::BctcDvB02Create, Statements::BctcDvB02Delete};
    b02.rows.shading = ShadingRule::ByNumberedHeading;
    out.push_back(b02);

    StatementProfile b03 =
        sentUp("TvB03TCDV0Form/TvB03TCDVForm",
               "Nhập báo cáo lưu chuyển tiền tệ tổng hợp - ĐV trung gian gửi (B03/BCTC-TH)", "B03TCTH",
               "Năm nay", "Năm trước", true, true);
    b03.calls = {Statements::BctcDvB03Create, Statements::BctcDvB03Delete};
    b03.rows.shading = ShadingRule::ByNumberedHeading;
    out.push_back(b03);

    // Both flags are false: the lines are fixed and the code column is hidden. The quarter box is
    // switched off because sentUp() does not do so.
    StatementProfile b04 =
        sentUp("TvB04TCDV0Form/TvB04TCDVForm", "Nhập Thuyết minh báo cáo tài chính tổng hợp (B04/BCTC-TH)",
               "B04TCTH", "Năm nay", "Số đầu năm", false, false);
    b04.launcher.quarterEnabled = false;
    b04.calls = {Statements::BctcDvB04Create, Statements::BctcDvB04Delete};
    numberedNotes(b04);
    out.push_back(b04);

    // Carries the same maBc as the sent-up B03 above, and B04 repeats this pattern. Within this
    // list maBc alone does not identify a profile; the id and the table tell the two apart.
    StatementProfile b03th = consolidated(
        "TvB03TCTH0Form/TvB03TCTHForm", "Chỉnh sửa số lệu Báo cáo lưu chuyển tiền tệ tổng hợp (B03/BCTC-TH)",
        "B03TCTH", "Năm trước", true, true);
    b03th.calls = {Statements::BctcThB03Create, Statements::BctcThB03Delete};
    b03th.openStmt = Statements::BctcThB03Lines;
    b03th.rows.shading = ShadingRule::ByNumberedHeading;
    out.push_back(b03th);

    StatementProfile b04th = consolidated("TvB04TCTH0Form/TvB04TCTHForm",
                                          "Chỉnh, sửa Thuyết minh báo cáo tài chính tổng hợp (B04/BCTC-TH)",
                                          "B04TCTH", "Số đầu năm", false, false);
    b04th.calls = {Statements::BctcThB04Create, Statements::BctcThB04Delete};
    // Needed because consolidated(), unlike sentUp(), sets no opening statement.
    b04th.openStmt = Statements::BctcThB04Lines;
    numberedNotes(b04th);
    out.push_back(b04th);

    out.push_back(worksheet());
    return out;
}

} // namespace

const std::vector<StatementProfile>& BctcThProfiles() {
    // Initialised once on first use, after which every caller shares the same unchanging list.
    static const std::vector<StatementProfile> profiles = build();
    return profiles;
}
