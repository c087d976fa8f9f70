/*
 * Supplies the program's version text and compares dotted versions part by part as numbers, so
 * that "1.10" ranks above "1.9".
 */
#include "wzversion.h"

#include <QStringList>

QString GetExeVersion() {
    return QStringLiteral(ZARED4_FILE_VERSION);
}

std::array<QString, 4> SplitVersion(const QString& version) {
    const QStringList parts = version.split(u'.');
    std::array<QString, 4> result;
    // Parts beyond the fourth are dropped, so they never influence CompareVersions.
    for (qsizetype i = 0; i < 4; ++i)
        result[size_t(i)] = i < parts.size() ? parts.at(i) : QStringLiteral("0");
    return result;
}

namespace {

// A part that is not a whole number reads as -1.
long long versionPart(const QString& part) {
    bool ok = false;
    const long long value = part.toLongLong(&ok);
    return ok ? value : -1;
}

int sign(long long value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

int CompareVersions(const QString& a, const QString& b) {
    const std::array<QString, 4> partsA = SplitVersion(a);
    const std::array<QString, 4> partsB = SplitVersion(b);
    for (size_t i = 0; i < 4; ++i) {
        const long long partA = versionPart(partsA[i]);
        const long long partB = versionPart(partsB[i]);
        // The text comparison is reached only if all earlier parts were equal: "2.x" against "1.0"
        // is already decided by 2 > 1. It compares the whole texts, not just this part.
        if (partA == -1 || partB == -1)
            return sign(QString::compare(a, b, Qt::CaseSensitive));
        if (partA != partB)
            return partA > partB ? 1 : -1;
    }
    return 0;
}
