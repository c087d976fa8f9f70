#pragma once
#include "logonthrottle.h"
#include "pgconnectionpool.h"
#include "servermessages.h"

#include <chrono>
#include <functional>

// Checks a log-on against the database: the unit must exist, the user must exist in it and not be locked,
// the password must match the stored Argon2id hash (or, once, the legacy MD5 value, which is then replaced).
// The password is checked with no database connection held, after waiting its turn at the hash
// (PasswordHasher::gate(), first come first served) for at most `queueWait`. The unit's policy applies: after
// `so_lanmk` wrong passwords in a row the account locks until an administrator sets a new password, and a
// password older than `thoi_gianmk` days sets SessionInfo::mustChangePassword. Failures raise LogonError with
// the message the user sees. Guessing is slowed: wrong passwords count per address and user (`byUser`); the
// address alone counts only names of no unit or user (`byAddress`), and a success from it relaxes that count.
class LogonService {
public:
    class LogonError : public std::runtime_error {
    public:
        explicit LogonError(const std::string& message, bool locked = false)
            : std::runtime_error(message), locked_(locked) {}
        // This failure locked the account.
        bool locked() const { return locked_; }

    private:
        bool locked_;
    };

    static constexpr const char* kLockedMessage =
        "Tài khoản đã bị khóa vì nhập sai mật khẩu quá số lần cho phép.\r"
        "Hãy đề nghị người quản trị hệ thống đặt lại mật khẩu";

    static constexpr const char* kThrottledMessage = "Đăng nhập sai quá nhiều lần, hãy thử lại sau ít phút";

    static constexpr std::chrono::milliseconds kPoolWait{3000};

    // What a log-on keeps, on the connection and in the transaction that records its success, so that the
    // session's row and the user's state agree: the accepted user, to whom it gives his token, and the unit's
    // longest session in minutes (0: no limit).
    using Keep = std::function<void(PgConnection&, ServerMessages::SessionInfo&, int sessionMinutes)>;

    LogonService(LogonThrottle& byAddress, LogonThrottle& byUser, std::chrono::milliseconds queueWait)
        : byAddress_(byAddress), byUser_(byUser), queueWait_(queueWait) {}

    // The accepted user as `keep` left him.
    ServerMessages::SessionInfo logon(PgConnectionPool& pool, const ServerMessages::LogonRequest& request,
                                      const std::string& peerAddress, const Keep& keep) const;

private:
    LogonThrottle& byAddress_;
    LogonThrottle& byUser_;
    std::chrono::milliseconds queueWait_;
};
