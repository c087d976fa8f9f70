/*
 * Turns "description|patterns" strings into Qt name filters: ToQt takes the pieces in pairs and
 * passes each pattern through CaseBlind.
 */
#include "wzfilefilter.h"

namespace WzFileFilter {

QString CaseBlind(const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString blind;
    for (QChar c : pattern) {
        // Characters without two distinct cases are copied as they are, so "*.x1" becomes
        // "*.[xX]1".
        if (c.isLetter() && c.toLower() != c.toUpper())
            blind += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            blind += c;
    }
    return blind;
}

QStringList ToQt(const QString& filter) {
    const QStringList parts = (filter.trimmed().isEmpty() ? kExcelDefault : filter).split(QLatin1Char('|'));
    QStringList result;
    // Pieces go in pairs, and a description left without patterns accepts everything: "A|*.x|B"
    // gives "A (*.[xX])" and "B (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        if (i + 1 < parts.size())
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!p.trimmed().isEmpty())
                    patterns << CaseBlind(p.trimmed());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << (description.isEmpty() ? patterns.join(QLatin1Char(' '))
                                         : description + QStringLiteral(" (") +
                                               patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

} // namespace WzFileFilter
