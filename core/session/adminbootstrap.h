#pragma once
#include <QString>

#include <optional>

class PgConnection;
class QWidget;

// The first start of a single-machine installation: a new database holds no user at all, so the
// administrator "ADMIN" (useradmin 1) of the demo unit "DEMO" is created with a password chosen by the
// person installing, or taken from ZARED4_ADMIN_PASSWORD for scripted runs. There is no built-in password.
// The password is hashed here, beside the database (superuser connection of the private cluster); no hash
// ever travels to the client side of the wire.
class AdminBootstrap {
public:
    static constexpr const char* kUnit = "DEMO";
    static constexpr const char* kUserName = "ADMIN";
    static constexpr const char* kPasswordVariable = "ZARED4_ADMIN_PASSWORD";

    // True while the database has no user.
    static bool IsNeeded(PgConnection& superuser);
    // Creates the administrator with the trimmed password (which must not be empty); does nothing when a
    // user has appeared meanwhile.
    static void CreateAdministrator(PgConnection& superuser, const QString& password);
    // The password of ZARED4_ADMIN_PASSWORD, else asked in a dialog (twice, to catch a typing slip);
    // nullopt when the user gives up. User-interface thread only.
    static std::optional<QString> AskPassword(QWidget* parent = nullptr);
};
