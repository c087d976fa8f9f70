#pragma once

#include <cstdint>
#include <string>

// Operation code of a request frame; its reply carries the same code. The values travel on the wire, so a
// code once given never changes meaning.
enum class WireOp : std::uint16_t {
    Hello = 0x0001,
    Logon = 0x0002,
    Logout = 0x0003,
    Ping = 0x0004,
    Attach = 0x0005, // a further connection of a logged-on client joins its session (payload: the token)
    Cancel = 0x0006, // stops the statements the session runs now (sent on another connection of the session)
    Query = 0x0010,
    MultiQuery = 0x0011,
    Resolve = 0x0012,
    Call = 0x0013, // reserved for named server procedures
    FileList = 0x0020,
    FileGet = 0x0021,
    FilePut = 0x0022,
    FileDelete = 0x0023,
    FileTableExport = 0x0024,
    FileTableImport = 0x0025,
    UserSave = 0x0030, // user administration, acting as the session's user (ServerMessages)
    UserDelete = 0x0031,
    PasswordChange = 0x0032, // the session's own password
    PasswordSet = 0x0033,    // an administrator sets another user's password
    GroupSave = 0x0034,
    GroupDelete = 0x0035,
    RightsSave = 0x0036,
    PolicySave = 0x0037,
    PolicyGet = 0x0038,
};

// Name for logs ("MULTI_QUERY"); a code this build does not know shows as its hexadecimal value.
std::string wireOpName(WireOp op);
