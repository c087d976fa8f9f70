#pragma once
#include "pgconnection.h"
#include "servermessages.h"

#include <string>
#include <string_view>

// The password rules of a unit (usercfg) as the server applies them to every new password. A unit without a
// policy row has none beyond a password that is not empty. Letters are told apart as Vietnamese writes them
// ("Đ" and "Ế" are upper case, "đ" and "ế" lower case).
class UserAdminPolicy {
public:
    static ServerMessages::PasswordPolicy load(PgConnection& conn, const std::string& unit);
    // The message that refuses `password` under `policy`, or empty when the password is acceptable.
    static std::string violation(const ServerMessages::PasswordPolicy& policy, std::string_view password);
    // Without the blanks and control characters at either end, as the log-on dialog sends a password.
    static std::string trimmed(std::string_view password);
};
