/*
 * Checks settings that belong to the whole process: Qt's default locale, and the application's
 * palette and style sheet. As these outlast a single call, the tests first establish a known
 * starting state, then apply the program's own and compare.
 */
#include "appformats.h"
#include "qtapp.h"
#include "skins.h"

#include <QDate>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(AppFormats, DatesAndNumbersFollowTheProgramWhateverTheLocale) {
    // Starting from month-first dates and comma grouping shows that the results below come from
    // Apply.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(AppFormats::Hold());
    AppFormats::Apply();
    EXPECT_TRUE(AppFormats::Hold());
    // A default-constructed QLocale takes the default in force at that moment, so it must be
    // created after Apply.
    const QLocale locale;
    EXPECT_EQ(locale.toString(QDate(2025, 3, 4), QLocale::ShortFormat), "04/03/2025");
    EXPECT_EQ(locale.toString(1234567.5, 'f', 2), "1.234.567,50");
    EXPECT_EQ(locale.toDouble("1.234,5"), 1234.5);
    EXPECT_EQ(QDate::fromString("04/03/2025", AppFormats::kShortDateFormat), QDate(2025, 3, 4));
    EXPECT_TRUE(AppFormats::CurrencyString().isEmpty());
}

TEST(Skins, TheTwoSkinsApplyAndAnUnknownOneChangesNothing) {
    QApplication& app = ensureQtApp();
    const QPalette before = app.palette();
    EXPECT_FALSE(Skins::Apply(app, "MySkin_Khac"));
    EXPECT_EQ(app.palette(), before);
    for (const QString& name : Skins::Names()) {
        ASSERT_TRUE(Skins::Apply(app, name)) << name.toStdString();
        EXPECT_EQ(Skins::Current(), name);
        EXPECT_FALSE(app.styleSheet().isEmpty());
    }
    ASSERT_TRUE(Skins::Apply(app, Skins::kMcSkin));
    // Read before the classic skin is applied, as that call replaces the palette.
    const QColor highlight = app.palette().color(QPalette::Highlight);
    ASSERT_TRUE(Skins::Apply(app, Skins::kClassic));
    EXPECT_NE(app.palette().color(QPalette::Highlight), highlight);
    app.setStyleSheet({});
}

} // namespace
