/*
 * Reads the administrator's password from the environment; a blank value counts as none.
 */
#include "adminbootstrap.h"

#include "wztext.h"

std::optional<QString> AdminBootstrap::PasswordFromEnvironment() {
    const QString password = TrimText(qEnvironmentVariable(kPasswordVariable));
    if (password.isEmpty())
        return std::nullopt;
    return password;
}
