// The approval notices: workbooks of XLS templates filled by ApprovalNotices, each described by its record.
// B01.1, B01.8 and B01.4 fetch part I (a cross-tab) and part II in two requests; the social-insurance notices
// may cover a quarter.
#include "approvalnotice.h"
#include "kinds.h"
#include "statements.h"

namespace {

namespace S = Statements;

const char* const kYearCaption = "Ấn định số quyết toán năm {year} là (viết bằng chữ):";
const char* const kPeriodCaption = "Ấn định số quyết toán chi kỳ này là (viết bằng chữ):";
// The B01.x notices other than B01.1 announce without naming the report, ending in a blank.
const char* const kPlainAnnouncement = "{ten2} thông báo phê duyệt quyết toán như sau: ";

// A notice: its header table, fetches and workbook; it names a unit, whoever runs it.
ReportKind notice(const char* formClass, int id, const Notice& record, std::vector<ReportDataSet> dataSets) {
    ReportKind kind{formClass, ReportOutput::XlsxTemplate, Copy::N};
    kind.dataSets = std::move(dataSets);
    kind.variants = {{{id}}};
    kind.boxes.titleLines = 0;
    kind.boxes.block = false;
    kind.unitCheck.everyone = true;
    kind.steps = ApprovalNotices::Steps(record);
    kind.notice = record;
    return kind;
}

// A notice of part I (its cross-tab) and part II of a B01.x report, the catalogue's report code (and, with a
// second box, its fee item or funding source) given to both calls.
ReportKind partsNotice(const char* formClass, int id, Notice record, StatementName partOne,
                       StatementName partTwo) {
    record.partOneCrossTab = true;
    ReportKind kind = notice(formClass, id, record,
                             {{"pdF1", partOne},
                              {"qdF1", S::qQtLineAmounts},
                              {"qdChiTieu", S::qTBDQTLines},
                              {"qdDTPS", S::qQtColumns},
                              {"pdF2", partTwo, nullptr, 1},
                              {"tmp5", S::qQtP2Lines, "tmp5", 1},
                              {"qdTongTien", S::qQtP2Total, "qdTongTien", 1}});
    kind.params = {{"pma_bc", ParamSource::CatalogueCode}, {"pma_dt", ParamSource::SecondCode}};
    return kind;
}

ReportKind insuranceNotice(const char* formClass, int id, const Notice& record,
                           std::vector<ReportDataSet> dataSets) {
    ReportKind kind = notice(formClass, id, record, std::move(dataSets));
    kind.boxes.quarter = QuarterBox::Enabled;
    return kind;
}
const UnitCheck kReportingUnitCheck{"txtMA_DV", "Chưa chọn đơn vị báo cáo", true, true};

} // namespace

std::vector<ReportKind> Kinds::NoticeKinds() {
    std::vector<ReportKind> kinds;

    // B01.1/BCQT, regular activities.
    ReportKind b011 = partsNotice(
        "TTBDQTForm", 150016,
        {.fitFromRow = 18,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí hoạt động thường xuyên "
                         "năm {year} của {unit};",
                     .announcement = "{ten2} thông báo phê duyệt quyết toán chi nguồn kinh phí hoạt động "
                                     "thường xuyên năm {year} của {unit} như sau:",
                     .caption = kYearCaption,
                     .caption2 = "Ấn định giá trị nguyên liệu, vật liệu, công cụ, dụng cụ đã sử dụng năm "
                                 "{year} là (viết bằng chữ):"}},
        S::qB0QTP1Function, S::qB0QTP2Function);
    b011.variants.front().reportCode = QStringLiteral("B011QT");
    b011.params = {{"pma_bc", ParamSource::ReportCode}};
    kinds.push_back(b011);

    // B01.8/BCQT, an other funding source.
    ReportKind b018 = partsNotice(
        "TTBDQT5Form", 150017,
        {.fitFromRow = 24,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí {extra} năm {year} của "
                         "{unit};",
                     .announcement = kPlainAnnouncement,
                     .caption = kYearCaption}},
        S::qB018QTP1Function, S::qB018QTP2Function);
    b018.boxes.secondCode = otherSourceBox("Chọn nguồn kinh phí khác");
    kinds.push_back(b018);

    // B01.4/BCQT, fees and charges.
    ReportKind b014 = partsNotice(
        "TTBDQT6Form", 150018,
        {.fitFromRow = 24,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo quyết toán chi nguồn  phí, lệ phí: {extra} năm {year} "
                         "của {unit};",
                     .announcement = kPlainAnnouncement,
                     .caption = kYearCaption}},
        S::qB014QTP1Function, S::qB014QTP2Function);
    b014.boxes.secondCode = kFeeItemBox;
    kinds.push_back(b014);

    // B01.3/BCQT, secret expenses: the total is line 09 of its lines, and a notice whose figures differ from
    // the unit's takes its own template.
    kinds.push_back(notice(
        "TTBDQT4Form", 150019,
        {.total = NoticeTotal::Line09,
         .amounts = NoticeAmounts::None,
         .differenceTemplate = "TBDQT4CL.XLSX",
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo quyết toán chi kinh phí mật phí năm {year} của {unit};",
                     .announcement = kPlainAnnouncement,
                     .caption = kYearCaption}},
        {{"pdF1", S::qTBDQT4Function},
         {"tmp", S::qTBDQT4Lines, "tmp"},
         {"qdLech", S::qTBDQT4Difference, "qdLech"}}));

    // B06/BHXH: the period's total and the accumulated one.
    kinds.push_back(insuranceNotice(
        "TTBDQTB06BHForm", 150021,
        {.total = NoticeTotal::TongPsAndTongLk,
         .amounts = NoticeAmounts::TotalAndAccumulated,
         .fitFromRow = 20,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
                         "chế độ BHXH năm {year} của {unit};",
                     .announcement =
                         "{ten2} thông báo phê duyệt quyết toán chi nguồn kinh phí chi chế độ BHXH "
                         "năm {year} của {unit} như sau:",
                     .caption = kPeriodCaption}},
        {{"pdF1", S::qTBDQTB06H1Function},
         {"tmp", S::qQtLineAmounts, "tmp"},
         {"pdF2", S::qTBDQTB06H2Function, nullptr, 1},
         {"tmp5", S::qQtLineAmounts, "tmp5", 1},
         {"qdTongTien", S::qTBDQTB06Total, "qdTongTien", 1}}));

    // B06.1/BHXH and B06.2/BHXH: issued by the approving body of the system variable, for the reporting unit.
    ReportKind b061 = insuranceNotice(
        "TTBDQTB061BHForm", 150022,
        {.amounts = NoticeAmounts::TotalOnly,
         .sysvarIssuer = true,
         .fitFromRow = 20,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
                         "quản lý BHXH {period} của {unit};",
                     .announcement =
                         "{ten2} thông báo phê duyệt quyết toán chi nguồn kinh phí chi quản lý BHXH "
                         "{period} của {unit} như sau:",
                     .caption = kPeriodCaption}},
        {{"pdF1", S::qTBDQTB061Function},
         {"tmp", S::qQtLineAmounts, "tmp"},
         {"pdF2", S::qTBDQTB061P2Function, nullptr, 1},
         {"tmp5", S::qB061BH2Lines, "tmp5", 1},
         {"qdTongTien", S::qTBDQTB061P2Total, "qdTongTien", 1}});
    b061.unitCheck = kReportingUnitCheck;
    kinds.push_back(b061);
    ReportKind b062 = insuranceNotice(
        "TTBDQTB062BHForm", 150023,
        {.amounts = NoticeAmounts::TotalOnly,
         .sysvarIssuer = true,
         .fitFromRow = 20,
         .wording = {.basis =
                         "Sau khi thẩm định báo cáo quyết toán chi kinh phí khám bệnh, chữa bệnh bảo hiểm y "
                         "tế; kinh phí chăm sóc sức khỏe ban đầu và kinh phí được cấp từ quỹ BHYT {period} "
                         "của {unit};",
                     .announcement = "{ten2} thông báo phê duyệt quyết toán như sau:",
                     .caption = kYearCaption,
                     .quarterCaption = "Ấn định số quyết toán quí này là (viết bằng chữ):"}},
        {{"pdF1", S::qTBDQTB062Function},
         {"tmp", S::qB013QTP1Lines, "tmp"},
         {"qdTongTien", S::qTBDQTB062Total, "qdTongTien"}});
    b062.unitCheck = kReportingUnitCheck;
    kinds.push_back(b062);
    return kinds;
}
