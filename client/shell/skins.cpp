/*
 * Switches the look of the whole application by building a palette and a style sheet from a fixed
 * set of colours per skin. The name is settled first, and the application is touched only after a
 * match, so an unknown name leaves everything as it was. The name of the last skin applied is kept
 * in a variable of this file, shared by the whole process.
 */
#include "skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

QString currentSkin;

// Filled by position in the skins below, so the order of the fields matters: inserting or swapping
// one shifts colours without a compile error, as all have the same type.
struct SkinColours {
    QColor window, base, alternateBase, button, text, highlight, highlightedText, toolTip, link, mid;
};

QPalette paletteOf(const SkinColours& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::ToolTipBase, c.toolTip);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::Mid, c.mid);
    // darker(140) divides the brightness by 1.4: a mid grey of 160 becomes about 114, readable on
    // the base yet paler than normal text.
    p.setColor(QPalette::PlaceholderText, c.mid.darker(140));
    // Must follow the calls above: setColor without a group sets the role for all groups, and
    // would overwrite these disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.mid.darker(110));
    return p;
}

// Bars and menus only: forms keep the style's own drawing so that their sizes do not move.
QString barRules(const QString& barTop, const QString& barBottom, const QString& border,
                 const QString& hover) {
    // The four-argument arg() fills every occurrence of each placeholder in a single pass. %1 and
    // %2 are the gradient's ends, %3 the lines, %4 the hover. Selected menu items set black text
    // themselves, since the hover colour is pale and the palette's highlighted text is white.
    return QString(R"(
QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
           border-bottom: 1px solid %3; padding: 2px; }
QMenuBar::item { padding: 4px 10px; border-radius: 3px; background: transparent; }
QMenuBar::item:selected { background: %4; }
QMenu { border: 1px solid %3; padding: 3px; }
QMenu::item { padding: 5px 24px 5px 8px; border-radius: 3px; }
QMenu::item:selected { background: %4; color: black; }
QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }
QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
           border-bottom: 1px solid %3; spacing: 4px; padding: 2px; }
QToolBar QToolButton { padding: 3px 6px; border-radius: 3px; }
QToolBar QToolButton:hover { background: %4; }
QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
             border-top: 1px solid %3; }
QStatusBar::item { border: none; }
)")
        .arg(barTop, barBottom, border, hover);
}

} // namespace

QStringList Skins::Names() {
    return {kMcSkin, kClassic};
}

bool Skins::Apply(QApplication& app, const QString& name) {
    QPalette palette;
    QString rules;
    if (name == QLatin1String(kMcSkin)) {
        palette = paletteOf({QColor("#e9eff7"), Qt::white, QColor("#f3f7fc"), QColor("#e1e9f4"),
                             QColor("#1b2a3a"), QColor("#3b78c4"), Qt::white, QColor("#fffbe6"),
                             QColor("#1f5fae"), QColor("#a9b8cc")});
        rules = barRules("#f6f9fd", "#dde7f3", "#b5c4d8", "#c9dcf3");
    } else if (name == QLatin1String(kClassic)) {
        palette = paletteOf({QColor("#efefef"), Qt::white, QColor("#f7f7f7"), QColor("#e6e6e6"), Qt::black,
                             QColor("#316ac5"), Qt::white, QColor("#ffffe1"), QColor("#0645ad"),
                             QColor("#a0a0a0")});
        rules = barRules("#fafafa", "#e4e4e4", "#bdbdbd", "#d6e4f5");
    } else {
        return false;
    }
    // The application takes ownership of the style. If Fusion cannot be created, the present style
    // stays and the colours are still applied.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        app.setStyle(fusion);
    // Set after the style, so that the skin's palette is the one that remains.
    app.setPalette(palette);
    app.setStyleSheet(rules);
    // Recorded only on success, so after a refused name the earlier skin is still reported.
    currentSkin = name;
    return true;
}

QString Skins::Current() {
    return currentSkin;
}
