/*
 * Builds the constant descriptions of three code-map dialogs. Each function fills a static local
 * on its first call and returns a reference to it, so later calls build nothing and the reference
 * stays valid until the program ends. Values are matched to the struct's members by position: five
 * strings come before the column list, and a swapped pair of them would still compile.
 */
#include "mapdescriptor.h"

// Two columns only: no standard name is shown, and the lookup is luLK, not luData.
const MapDescriptor& MapDescriptor::Classifications() {
    static const MapDescriptor d{QStringLiteral("MAPLKForm"),
                                 QStringLiteral("Chuẩn hóa danh mục loại khoản"),
                                 QStringLiteral("Chọn loại khoản"),
                                 QStringLiteral("Chưa chọn loại khoản"),
                                 QStringLiteral("luLK"),
                                 {{"MA_HIEU_DV", QStringLiteral("Loại khoản đơn vị"), false, 18},
                                  {"MA_CHUAN", QStringLiteral("Loại khoản chuẩn"), true, 18}}};
    return d;
}

// MA_CHUAN gives no width here and so takes the default of 14 characters.
const MapDescriptor& MapDescriptor::ExpenseItems() {
    static const MapDescriptor d{QStringLiteral("MAPMUCForm"),
                                 QStringLiteral("Chuẩn hóa danh mục mục chi"),
                                 QStringLiteral("Chọn mục chuẩn"),
                                 QStringLiteral("Chưa chọn mục chuẩn"),
                                 QStringLiteral("luData"),
                                 {{"MA_HIEU_DV", QStringLiteral("Mục, tiểu mục của đơn vị"), false, 22},
                                  {"MA_CHUAN", QStringLiteral("Mục chuẩn"), true},
                                  {"TEN_CHUAN", QStringLiteral("Tên chuẩn"), false, 30}}};
    return d;
}

// MA_HIEU_DV stops after its caption, so it is not editable and takes the default width of 14.
const MapDescriptor& MapDescriptor::Accounts() {
    static const MapDescriptor d{QStringLiteral("MAPTKForm"),
                                 QStringLiteral("Chuẩn hóa danh mục tài khoản"),
                                 QStringLiteral("Chọn tài khoản chuẩn"),
                                 QStringLiteral("Chưa chọn tài khoản chuẩn"),
                                 QStringLiteral("luData"),
                                 {{"MA_HIEU_DV", QStringLiteral("Tk của đơn vị")},
                                  {"TEN_HIEU_DV", QStringLiteral("Tên tài khoản của đơn vị"), false, 30},
                                  {"MA_CHUAN", QStringLiteral("Tài khoản chuẩn"), true, 20},
                                  {"TEN_CHUAN", QStringLiteral("Tên chuẩn"), false, 30}}};
    return d;
}
