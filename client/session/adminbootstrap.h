#pragma once
#include <QString>

#include <optional>

// The first start of a single-machine installation: a new database holds no user at all, so the
// administrator "ADMIN" (useradmin 1) of the demo unit "DEMO" is created with a password chosen by the
// person installing, or taken from ZARED4_ADMIN_PASSWORD for scripted runs. There is no built-in password;
// the password follows the demo unit's policy like any other.
class AdminBootstrap {
public:
    static constexpr const char* kUnit = "DEMO";
    static constexpr const char* kUserName = "ADMIN";
    static constexpr const char* kFullName = "Quản trị hệ thống";
    static constexpr const char* kPasswordVariable = "ZARED4_ADMIN_PASSWORD";

    // The length the demo unit's policy asks of a password (its seeded account policy).
    static constexpr int kMinimumLength = 8;

    // The trimmed password of ZARED4_ADMIN_PASSWORD; nullopt when it is unset or blank.
    static std::optional<QString> PasswordFromEnvironment();
    // Why the demo unit's policy refuses `password` by its length, as the server words it; empty when it is
    // long enough. Checked before the database is made, so that nobody waits for a refusal.
    static QString LengthRefusal(const QString& password);
};
