#pragma once
#include <QString>

class QFrame;
class QWidget;
class TDBWZNavigator;

// The bottom bar of the navigator forms: a frame of the given height holding, at its right, a panel with
// the navigator and a spacer after it. Returns the frame; the panel, navigator and spacer come back
// through the pointers, with the object names given.
struct NavigatorBar {
    QFrame* bar;
    QWidget* panel;
    TDBWZNavigator* navigator;
    QWidget* spacer;

    NavigatorBar(QWidget* parent, const QString& barName, const QString& panelName, const QString& spacerName,
                 int height, int navigatorWidth, int spacerWidth);
};
