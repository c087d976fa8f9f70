/*
 * Finds the words a user sees in place of database column names and coded values. FieldCaption
 * tries the form's own label first, then the table behind KnownFieldCaption, and last the raw
 * field name. The caption lookup and KnownValueNames both compare names through sameLetters, so
 * the case of a column name does not matter. All tables are constant.
 */
#include "fieldcaptions.h"

#include "fielddef.h"

#include <algorithm>
#include <utility>

namespace {

// Columns of the catalogue, unit and system tables that pickers and lists show, with their captions.
constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
    {"apptimeout", "Thời gian đóng phiên (phút)"},
    {"bac_tk", "Cấp tài khoản"},
    {"baseright", "Mọi người dùng"},
    {"caption", "Chức năng"},
    {"chitiet", "Chi tiết"},
    {"chk", "Chọn"},
    {"dev", "Lập trình viên"},
    {"enabled", "Dùng chung"},
    {"fldname", "Tên cột"},
    {"ho_ten", "Họ và tên"},
    {"hmd5", "Mật khẩu (cũ)"},
    {"iconfile", "Tệp biểu tượng"},
    {"iconres", "Biểu tượng"},
    {"id", "Mã số"},
    {"isadmin", "Quản trị"},
    {"khoa", "Khóa"},
    {"khongsd", "Không sử dụng"},
    {"loai_dv", "Thuộc loại"},
    {"loai_tk", "Loại tài khoản"},
    {"ma_cbql", "Cán bộ quản lý"},
    {"ma_dv2", "Mã đơn vị"},
    {"ma_dvct", "Đơn vị cấp trên"},
    {"ma_hieu", "Mã"},
    {"ma_hieu1", "Thuộc mục"},
    {"ma_khoi", "Mã khối"},
    {"ma_me", "Mã cấp trên"},
    {"ma_sdvsdns", "Mã số ĐVSDNS"},
    {"ma_tinh", "Mã tỉnh"},
    {"ma1", "Ngân sách cấp bằng dự toán"},
    {"ma2", "Ngân sách cấp bằng lệnh chi"},
    {"ma3", "Tài trợ"},
    {"ma4", "Khác"},
    {"ma5", "Phí lệ phí phải ghi thu, ghi chi"},
    {"ma6", "Phí lệ phí không phải ghi thu, ghi chi"},
    {"method", "Lệnh"},
    {"mk_dg", "Có chữ số"},
    {"mk_lc", "Có chữ thường"},
    {"mk_len", "Độ dài mật khẩu"},
    {"mk_sc", "Có ký tự đặc biệt"},
    {"mk_uc", "Có chữ hoa"},
    {"mnname", "Tên mục chọn"},
    {"mnname0", "Mục chọn cha"},
    {"nam", "Năm"},
    {"ngay_doimk", "Ngày đổi mật khẩu"},
    {"nhom_tn", "Nhóm"},
    {"pid", "Mã số cha"},
    {"pwhash", "Mật khẩu (mã hóa)"},
    {"sai_mk", "Số lần nhập sai"},
    {"sl", "Số lượng"},
    {"so_lanmk", "Số lần nhập sai cho phép"},
    {"ten_cq1", "Cơ quan cấp trên"},
    {"ten_cq1e", "Cơ quan cấp trên (tiếng Anh)"},
    {"ten_cq2", "Tên đơn vị"},
    {"ten_cq2e", "Tên đơn vị (tiếng Anh)"},
    {"ten_hieu", "Tên"},
    {"ten_hieu1", "Tên mục cha"},
    {"ten_rg", "Tên rút gọn"},
    {"ten1", "Cơ quan cấp trên"},
    {"ten2", "Tên đơn vị"},
    {"thoi_gianmk", "Số ngày đổi mật khẩu"},
    {"tk_du_ncl", "Dạng số dư"},
    {"trong_bang", "Tài khoản trong bảng"},
    {"ug_sys", "Nhóm của hệ thống"},
    {"useradmin", "Quản trị"},
    {"usergname", "Nhóm người sử dụng"},
    {"usergroup", "Nhóm người sử dụng"},
    {"userid", "Mã người sử dụng"},
    {"username", "Người sử dụng"},
    {"userpass", "Mật khẩu"},
    {"varname", "Tham số"},
    {"vartype", "Kiểu"},
    {"varvalue", "Giá trị"},
};

// Compares without regard to ASCII case by adding 32 to A-Z: 'M' (77) becomes 109, which is 'm',
// so "MA_KHOI" equals "ma_khoi". Other bytes must match exactly, and the locale has no influence.
// The sizes are compared first because std::equal would otherwise read past the end of a shorter
// b.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

} // namespace

QString KnownFieldCaption(std::string_view name) {
    // The first matching row wins, so a second row for the same column would have no effect.
    for (const auto& [column, caption] : kCaptions)
        if (sameLetters(column, name))
            return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    return {};
}

QString FieldCaption(const FieldDef& field) {
    if (!field.displayLabel.empty())
        return QString::fromStdString(field.displayLabel);
    // A field "ma_khoi" without a label shows "Mã khối"; a column missing from the table shows its
    // own name.
    const QString known = KnownFieldCaption(field.name);
    return known.isEmpty() ? QString::fromStdString(field.name) : known;
}

// The returned lists are static, so the reference stays valid while the program runs.
const QStringList& KnownValueNames(std::string_view column) {
    // The position is the stored code: 0 is "Cơ quan nhà nước" and 4 is "Đơn vị khác". Inserting
    // or reordering names would relabel existing data, and a caller must check that a code lies
    // within the list.
    static const QStringList unitKinds = {
        QStringLiteral("Cơ quan nhà nước"), QStringLiteral("Sự nghiệp giáo dục"),
        QStringLiteral("Sự nghiệp y tế"), QStringLiteral("Sự nghiệp khác"), QStringLiteral("Đơn vị khác")};
    static const QStringList none;
    return sameLetters(column, "loai_dv") ? unitKinds : none;
}
