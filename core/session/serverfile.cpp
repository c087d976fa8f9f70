#include "serverfile.h"

#include "wztext.h"

#include <QFile>
#include <QTextStream>

namespace {

const QString kAddressKey = QStringLiteral("SERVERIP:");
constexpr int kAddressStart = 10;

} // namespace

ServerFile ServerFile::Read(const QString& path) {
    ServerFile result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.exists_ = true;
    // A file that cannot be read names no server, which the caller reports like an empty one.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (TextContains(kAddressKey, line, 1))
            result.address_ = TextFrom(line, kAddressStart);
    }
    return result;
}

bool ServerFile::IsUnusable() const {
    return exists_ && TrimText(address_).isEmpty();
}
