#pragma once
#include <QString>
#include <QStringList>

class QApplication;

// The program's two looks, as a Qt style with a palette and a few rules for bars and menus. The main window
// uses McSkin ("MySkin_McSkin": cool light colours, classic scroll bars, small rounded corners); Classic is
// the plain light look kept for users who prefer it. Call on the user-interface thread after the
// application object exists.
class Skins {
public:
    static constexpr const char* kMcSkin = "MySkin_McSkin";
    static constexpr const char* kClassic = "MySkin_Classic";

    static QStringList Names();
    // Applies the named skin to the whole application; false (and nothing changed) for an unknown name.
    static bool Apply(QApplication& app, const QString& name);
    // The skin applied last; empty before any.
    static QString Current();
};
