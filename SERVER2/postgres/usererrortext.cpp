#include "usererrortext.h"

#include "pgconnection.h"

#include <map>

namespace {

// The program's own functions raise Vietnamese texts; PostgreSQL's own are English, though what they quote
// (a value the user typed) may be anything.
bool raisedByUs(const std::string& text) {
    bool quoted = false;
    for (unsigned char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c >= 0x80 && !quoted)
            return true;
    }
    return false;
}

} // namespace

std::string userErrorText(const PgError& error) {
    static const std::map<std::string, std::string> explained = {
        {"23505", "Dữ liệu bị trùng: mã đã có"},
        {"23503", "Dữ liệu đang được dùng ở nơi khác hoặc tham chiếu tới mã không có"},
        {"23514", "Giá trị không hợp lệ"},
        {"22001", "Giá trị quá dài so với trường dữ liệu"},
        {"22003", "Số quá lớn so với trường dữ liệu"},
        {"22P02", "Giá trị không đúng kiểu dữ liệu"},
        {"22007", "Ngày tháng không hợp lệ"},
        {"22008", "Ngày tháng không hợp lệ"},
        {"42501", "Không có quyền thực hiện thao tác này"},
    };
    const std::string text = error.what();
    if (raisedByUs(text))
        return text;
    // libpq's own failures carry no state: a lost connection (a database restart) reads like one.
    if (error.sqlState().rfind("08", 0) == 0 || error.sqlState() == "57P01" ||
        (error.sqlState().empty() && text.find("connection") != std::string::npos))
        return "Mất kết nối đến cơ sở dữ liệu, hãy thử lại sau ít phút";
    if (error.sqlState() == "57014") {
        // Stopped by the user (CANCEL) or by the statement time-out: nothing of the request was kept.
        return text.find("timeout") != std::string::npos ? "Câu lệnh chạy quá thời gian cho phép, đã dừng"
                                                         : "Đã dừng";
    }
    if (error.sqlState() == "23502")
        return error.column().empty() ? "Chưa nhập giá trị"
                                      : "Chưa nhập giá trị cho trường " + error.column();
    auto it = explained.find(error.sqlState());
    return it != explained.end() ? it->second : text;
}
