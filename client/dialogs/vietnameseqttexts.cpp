/*
 * Answers Qt's lookups for its built-in texts from a fixed table of English sources and Vietnamese
 * wordings. Qt passes the context (the class that owns the text) and the English source; translate
 * scans the table and returns the Vietnamese text of the first row where both match. A null string
 * tells Qt that there is no translation here, so it asks the other installed translators and in
 * the end shows the English text. The table is constant and nothing is cached, so the lookup needs
 * no preparation and changes no state.
 */
#include "vietnameseqttexts.h"

#include <cstring>

namespace {

// One row of the table. The first two members together form the key: the same English word can
// stand under several contexts, as "Open" does for QFileDialog and QPlatformTheme, and each
// context needs its own row.
struct Text {
    const char* context;
    // Must equal Qt's source text exactly, including ampersands, line breaks and punctuation; a
    // single different character leaves that text in English.
    const char* source;
    // UTF-8 text. An ampersand marks the accelerator letter, which can be a different letter from
    // the English one: "Cu&t" becomes "&Cắt".
    const char* vietnamese;
};

// Rows can stand in any order as long as no key occurs twice, because the first match wins.
// Variants with and without an ampersand are separate keys, so "Save" and "&Save" both have a row.
// A placeholder such as %1 has to stay in the Vietnamese text, since Qt puts the file name in
// after the lookup.
const Text kTexts[] = {
    {"QFileDialog", "Look in:", "Tìm trong:"},
    {"QFileDialog", "Back", "Lùi lại"},
    {"QFileDialog", "Forward", "Tiến tới"},
    {"QFileDialog", "Parent Directory", "Thư mục cha"},
    {"QFileDialog", "Create New Folder", "Tạo thư mục mới"},
    {"QFileDialog", "List View", "Xem dạng danh sách"},
    {"QFileDialog", "Detail View", "Xem chi tiết"},
    {"QFileDialog", "File &name:", "&Tên tệp:"},
    {"QFileDialog", "Files of type:", "Kiểu tệp:"},
    {"QFileDialog", "Save As", "Lưu thành"},
    {"QFileDialog", "Open", "Mở"},
    {"QFileDialog", "&Open", "&Mở"},
    {"QFileDialog", "&Save", "&Lưu"},
    {"QFileDialog", "&Choose", "&Chọn"},
    {"QFileDialog", "Find Directory", "Chọn thư mục"},
    {"QFileDialog", "Directory:", "Thư mục:"},
    {"QFileDialog", "Directories", "Thư mục"},
    {"QFileDialog", "All Files (*)", "Tất cả các tệp (*)"},
    {"QFileDialog", "Show &hidden files", "Hiện các tệp &ẩn"},
    {"QFileDialog", "&Rename", "Đổi &tên"},
    {"QFileDialog", "&Delete", "&Xóa"},
    {"QFileDialog", "&New Folder", "Thư mục &mới"},
    {"QFileDialog", "New Folder", "Thư mục mới"},
    {"QFileDialog", "Recent Places", "Nơi mở gần đây"},
    {"QFileDialog", "Sidebar", "Thanh bên"},
    {"QFileDialog", "List of places and bookmarks", "Các nơi và dấu trang"},
    {"QFileDialog", "Files", "Tệp"},
    {"QFileDialog", "Go back", "Trở lại"},
    {"QFileDialog", "Go forward", "Tiến tới"},
    {"QFileDialog", "Go to the parent directory", "Lên thư mục cha"},
    {"QFileDialog", "Create a New Folder", "Tạo một thư mục mới"},
    {"QFileDialog", "Change to list view mode", "Xem dạng danh sách"},
    {"QFileDialog", "Change to detail view mode", "Xem chi tiết"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 đã có.\nBạn có muốn ghi đè không?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nKhông tìm thấy tệp.\nHãy kiểm tra lại tên tệp."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nKhông tìm thấy thư mục.\nHãy kiểm tra lại tên thư mục."},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' đang được bảo vệ chống ghi.\nBạn vẫn muốn xóa?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Có chắc chắn xóa '%1' không?"},
    {"QFileDialog", "Could not delete directory.", "Không xóa được thư mục."},
    {"QFileSystemModel", "Name", "Tên"},
    {"QFileSystemModel", "Size", "Kích thước"},
    {"QFileSystemModel", "Type", "Kiểu"},
    {"QFileSystemModel", "Kind", "Kiểu"},
    {"QFileSystemModel", "Date Modified", "Ngày sửa"},
    {"QFileSystemModel", "My Computer", "Máy tính"},
    {"QFileSystemModel", "Computer", "Máy tính"},
    {"QFileSystemModel", "Invalid filename", "Tên tệp không hợp lệ"},
    {"QAbstractFileIconProvider", "Drive", "Ổ đĩa"},
    {"QAbstractFileIconProvider", "Folder", "Thư mục"},
    {"QAbstractFileIconProvider", "File Folder", "Thư mục"},
    {"QAbstractFileIconProvider", "Alias", "Lối tắt"},
    {"QAbstractFileIconProvider", "Shortcut", "Lối tắt"},
    {"QAbstractFileIconProvider", "Unknown", "Không rõ"},
    {"QAbstractFileIconProvider", "%1 File", "Tệp %1"},
    {"QPlatformTheme", "OK", "Đồng ý"},
    {"QPlatformTheme", "&OK", "Đồng ý"},
    {"QPlatformTheme", "Save", "Lưu"},
    {"QPlatformTheme", "&Save", "&Lưu"},
    {"QPlatformTheme", "Save All", "Lưu tất cả"},
    {"QPlatformTheme", "Open", "Mở"},
    {"QPlatformTheme", "&Yes", "&Có"},
    {"QPlatformTheme", "Yes to &All", "Có với &tất cả"},
    {"QPlatformTheme", "&No", "&Không"},
    {"QPlatformTheme", "N&o to All", "Khô&ng với tất cả"},
    {"QPlatformTheme", "Abort", "Hủy bỏ"},
    {"QPlatformTheme", "Retry", "Thử lại"},
    {"QPlatformTheme", "Ignore", "Bỏ qua"},
    {"QPlatformTheme", "Close", "Đóng"},
    {"QPlatformTheme", "&Close", "Đó&ng"},
    {"QPlatformTheme", "Cancel", "Hủy"},
    {"QPlatformTheme", "&Cancel", "&Hủy"},
    {"QPlatformTheme", "Discard", "Bỏ đi"},
    {"QPlatformTheme", "Help", "Trợ giúp"},
    {"QPlatformTheme", "Apply", "Áp dụng"},
    {"QPlatformTheme", "Reset", "Đặt lại"},
    {"QPlatformTheme", "Restore Defaults", "Khôi phục mặc định"},
    {"QPlatformTheme", "Don't Save", "Không lưu"},
    {"QPlatformTheme", "Close without Saving", "Đóng không lưu"},
    {"QMessageBox", "Show Details...", "Xem chi tiết..."},
    {"QMessageBox", "Hide Details...", "Ẩn chi tiết..."},
    {"QLineEdit", "&Undo", "&Hoàn tác"},
    {"QLineEdit", "&Redo", "&Làm lại"},
    {"QLineEdit", "Cu&t", "&Cắt"},
    {"QLineEdit", "&Copy", "&Sao chép"},
    {"QLineEdit", "&Paste", "&Dán"},
    {"QLineEdit", "Delete", "Xóa"},
    {"QLineEdit", "Select All", "Chọn tất cả"},
    {"QWidgetTextControl", "&Undo", "&Hoàn tác"},
    {"QWidgetTextControl", "&Redo", "&Làm lại"},
    {"QWidgetTextControl", "Cu&t", "&Cắt"},
    {"QWidgetTextControl", "&Copy", "&Sao chép"},
    {"QWidgetTextControl", "&Paste", "&Dán"},
    {"QWidgetTextControl", "Delete", "Xóa"},
    {"QWidgetTextControl", "Select All", "Chọn tất cả"},
    {"QWidgetTextControl", "Copy &Link Location", "Sao chép địa chỉ &liên kết"},
    {"QAbstractSpinBox", "&Select All", "&Chọn tất cả"},
    {"QAbstractSpinBox", "&Step up", "&Tăng"},
    {"QAbstractSpinBox", "Step &down", "&Giảm"},
};

} // namespace

// The disambiguation and the plural count are ignored, so two Qt texts that differ only in these
// would get the same wording. For example, "QPlatformTheme" with "&Save" gives "&Lưu", while
// "QLineEdit" with "&Save" matches no row and gives a null string.
QString VietnameseQtTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    // strcmp must not receive a null pointer, so a lookup without a context or a source ends here
    // as not translated.
    if (!context || !sourceText)
        return {};
    // A linear scan is enough for a table this small. Both comparisons are case-sensitive and
    // cover the whole string.
    for (const Text& text : kTexts)
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.vietnamese);
    // The result has to be null rather than the English source: any non-null string would end Qt's
    // search before the other translators are asked.
    return {};
}
