/*
 * Maps each operation code to a fixed text for logs and messages. The switch has no default, so a
 * compiler that warns about unhandled enumerators can point out a code added without a name; a
 * value that matches no case goes on to the hexadecimal form.
 */
#include "wireop.h"

#include <cstdio>

std::string wireOpName(WireOp op) {
    switch (op) {
    case WireOp::Hello:
        return "HELLO";
    case WireOp::Logon:
        return "LOGON";
    case WireOp::Logout:
        return "LOGOUT";
    case WireOp::Ping:
        return "PING";
    case WireOp::Attach:
        return "ATTACH";
    case WireOp::Cancel:
        return "CANCEL";
    case WireOp::Query:
        return "QUERY";
    case WireOp::MultiQuery:
        return "MULTI_QUERY";
    case WireOp::Resolve:
        return "RESOLVE";
    case WireOp::Call:
        return "CALL";
    case WireOp::FileList:
        return "FILE_LIST";
    case WireOp::FileGet:
        return "FILE_GET";
    case WireOp::FilePut:
        return "FILE_PUT";
    case WireOp::FileDelete:
        return "FILE_DELETE";
    case WireOp::FileTableExport:
        return "FILE_TABLE_EXPORT";
    case WireOp::FileTableImport:
        return "FILE_TABLE_IMPORT";
    case WireOp::UserSave:
        return "USER_SAVE";
    case WireOp::UserDelete:
        return "USER_DELETE";
    case WireOp::PasswordChange:
        return "PASSWORD_CHANGE";
    case WireOp::PasswordSet:
        return "PASSWORD_SET";
    case WireOp::GroupSave:
        return "GROUP_SAVE";
    case WireOp::GroupDelete:
        return "GROUP_DELETE";
    case WireOp::RightsSave:
        return "RIGHTS_SAVE";
    case WireOp::PolicySave:
        return "POLICY_SAVE";
    case WireOp::PolicyGet:
        return "POLICY_GET";
    }
    // Sixteen bytes are enough: "OP_0x", four digits for a 16-bit code and the terminator take 10.
    // An unnamed code 0x0040 gives "OP_0x0040".
    char text[16];
    std::snprintf(text, sizeof text, "OP_0x%04X", static_cast<unsigned>(op));
    return text;
}
