/*
 * Reads and length-checks the first administrator's password, trimming in both steps so that
 * surrounding blanks do not count.
 */
#include "adminbootstrap.h"

#include "wztext.h"

#include <QList>

std::optional<QString> AdminBootstrap::PasswordFromEnvironment() {
    const QString password = TrimText(qEnvironmentVariable(kPasswordVariable));
    if (password.isEmpty())
        return std::nullopt;
    return password;
}

QString AdminBootstrap::LengthRefusal(const QString& password) {
    // Counts code points, so a character stored as a surrogate pair counts once.
    if (TrimText(password).toUcs4().size() >= kMinimumLength)
        return {};
    return QStringLiteral("Mật khẩu phải dài ít nhất %1 ký tự").arg(kMinimumLength);
}
