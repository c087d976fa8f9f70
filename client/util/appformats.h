#pragma once
#include <QLocale>
#include <QString>

// The program-wide number and date formats: dates "dd/mm/yyyy" with "/", "." between groups of thousands,
// "," before decimals and no currency text, whatever the machine's locale says. Apply() makes them the
// default locale, which every widget, item view and QLocale text conversion of the program follows; call it
// before the first widget exists (and again when the main window is created, in case something changed it).
class AppFormats {
public:
    static constexpr const char* kShortDateFormat = "dd/MM/yyyy"; // Qt's spelling of dd/mm/yyyy
    static constexpr char16_t kDateSeparator = u'/';
    static constexpr char16_t kThousandSeparator = u'.';
    static constexpr char16_t kDecimalSeparator = u',';
    static QString CurrencyString() { return {}; }

    static void Apply();
    // The locale that carries the formats above.
    static QLocale Locale();
    // True when the default locale shows dates and numbers as the program expects.
    static bool Hold();
};
