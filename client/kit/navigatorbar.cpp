/*
 * Builds the widgets and their layouts in the constructor and leaves the pointers in the members.
 * The struct owns nothing, so it may be a local variable that is gone once the pointers are
 * copied.
 */
#include "navigatorbar.h"

#include "tdbwznavigator.h"

#include <QFrame>
#include <QHBoxLayout>

NavigatorBar::NavigatorBar(QWidget* parent, const QString& barName, const QString& panelName,
                           const QString& spacerName, int height, int navigatorWidth, int spacerWidth) {
    bar = new QFrame(parent);
    bar->setObjectName(barName);
    bar->setFixedHeight(height);
    panel = new QWidget(bar);
    panel->setObjectName(panelName);
    navigator = new TDBWZNavigator(panel);
    navigator->setObjectName(QStringLiteral("DBWZNavigator1"));
    navigator->setMaximumWidth(navigatorWidth);
    spacer = new QWidget(panel);
    spacer->setObjectName(spacerName);
    spacer->setFixedWidth(spacerWidth);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addStretch();
    // The navigator takes the width first, up to its maximum; the stretch before it absorbs the
    // rest and keeps it at the right.
    panelLayout->addWidget(navigator, 1);
    panelLayout->addWidget(spacer);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(panel, 1);
}
