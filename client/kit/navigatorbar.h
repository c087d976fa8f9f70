#pragma once
#include <QString>

class QFrame;
class QWidget;
class TDBWZNavigator;

// Builds the bottom bar of the navigator forms: a frame of the given height holding, at its right, a panel
// with the navigator and a spacer after it, each with the object name given. The widgets belong to parent.
struct NavigatorBar {
    QFrame* bar;
    QWidget* panel;
    TDBWZNavigator* navigator;
    QWidget* spacer;

    NavigatorBar(QWidget* parent, const QString& barName, const QString& panelName, const QString& spacerName,
                 int height, int navigatorWidth, int spacerWidth);
};
