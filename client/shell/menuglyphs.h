#pragma once
#include <QIcon>
#include <QString>
#include <QStringList>

// The pictures of the menu, the navigation pane and the search box, by the name a `kveth.menud.iconres`
// holds ("CALENDAR", "REPORT", "TIM", ...). They are drawn, not read from files, so that they stay sharp at
// any screen scale and the program carries no picture files. An unknown name has no picture.
class MenuGlyphs {
public:
    // A null icon for an empty or unknown name (the item then shows its caption alone).
    static QIcon Load(const QString& name);
    static QStringList Names();
};
