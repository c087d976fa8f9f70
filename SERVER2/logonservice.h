#pragma once
#include "logonthrottle.h"
#include "pgconnection.h"
#include "servermessages.h"

// Checks a log-on against the database: the unit must exist, the user must exist in it, the password must
// match the stored Argon2id hash (or, once, the legacy MD5 value, which is then replaced). Failures raise
// LogonError with the message the user sees; an address with too many failures in a row is refused for a while.
class LogonService {
public:
    class LogonError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit LogonService(LogonThrottle& throttle) : throttle_(throttle) {}

    ServerMessages::SessionInfo logon(PgConnection& conn, const ServerMessages::LogonRequest& request,
                                      const std::string& peerAddress) const;

private:
    LogonThrottle& throttle_;
};
