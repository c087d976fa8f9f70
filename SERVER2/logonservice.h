#pragma once
#include "logonthrottle.h"
#include "pgconnection.h"
#include "servermessages.h"

// Checks a log-on against the database: the unit must exist, the user must exist in it and not be locked,
// the password must match the stored Argon2id hash (or, once, the legacy MD5 value, which is then replaced).
// The unit's policy applies: after `so_lanmk` wrong passwords in a row the account locks until an
// administrator sets a new password, and a password older than `thoi_gianmk` days sets
// SessionInfo::mustChangePassword. Failures raise LogonError with the message the user sees; an address
// (whatever its connections) or a unit's user with too many failures in a row is refused for a while.
class LogonService {
public:
    class LogonError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr const char* kLockedMessage =
        "Tài khoản đã bị khóa vì nhập sai mật khẩu quá số lần cho phép.\r"
        "Hãy đề nghị người quản trị hệ thống đặt lại mật khẩu";

    static constexpr const char* kThrottledMessage = "Đăng nhập sai quá nhiều lần, hãy thử lại sau ít phút";

    LogonService(LogonThrottle& byAddress, LogonThrottle& byAccount)
        : byAddress_(byAddress), byAccount_(byAccount) {}

    ServerMessages::SessionInfo logon(PgConnection& conn, const ServerMessages::LogonRequest& request,
                                      const std::string& peerAddress) const;

private:
    LogonThrottle& byAddress_;
    LogonThrottle& byAccount_;
};
