/*
 * Turns an error number into a reason to show the user: common errno values get a fixed Vietnamese
 * text and the rest fall back to strerror(). The error_code overload forwards to the number
 * overload when it can.
 */
#include "systemerrortext.h"

#include <cerrno>
#include <cstring>

std::string SystemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "không có quyền truy cập";
    case ENOENT:
        return "không tìm thấy tệp hoặc thư mục";
    case ENOSPC:
        return "ổ đĩa đã đầy";
    case EDQUOT:
        return "đã dùng hết hạn mức ổ đĩa";
    case EROFS:
        return "ổ đĩa chỉ cho phép đọc";
    case EEXIST:
        return "đã có tệp hoặc thư mục cùng tên";
    case ENOTDIR:
        return "một phần của đường dẫn không phải là thư mục";
    case EISDIR:
        return "đường dẫn là một thư mục";
    case ENAMETOOLONG:
        return "đường dẫn quá dài";
    case EADDRINUSE:
        return "địa chỉ đang được dùng";
    case ECONNREFUSED:
        return "bị từ chối kết nối";
    default:
        return std::strerror(error);
    }
}

std::string SystemErrorText(const std::error_code& error) {
    // Only these two categories carry errno values here; another category numbers its errors its
    // own way, so its own message is used.
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? SystemErrorText(error.value())
               : error.message();
}
