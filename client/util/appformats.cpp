/*
 * Supplies one fixed Vietnamese locale, installs it as Qt's default and can check that the default
 * still gives the expected formats.
 */
#include "appformats.h"

#include <QDate>

void AppFormats::Apply() {
    QLocale::setDefault(Locale());
}

QLocale AppFormats::Locale() {
    // Vietnamese conventions are exactly the program's: "." thousands, "," decimals, dd/MM/yyyy.
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam);
}

bool AppFormats::Hold() {
    // A default-constructed QLocale takes the current default, so this tests what is in force now.
    // 4 March 2025 should read "04/03/2025".
    const QLocale current;
    return current.dateFormat(QLocale::ShortFormat) == QLatin1String(kShortDateFormat) &&
           current.groupSeparator() == QString(QChar(kThousandSeparator)) &&
           current.decimalPoint() == QString(QChar(kDecimalSeparator)) &&
           current.toString(QDate(2025, 3, 4), QLocale::ShortFormat).contains(QChar(kDateSeparator));
}
