#pragma once
#include <QApplication>

// The one QApplication of a widget test program, made at first use. gtest_main owns main(), so tests call
// this before touching widgets. Uses the offscreen platform unless QT_QPA_PLATFORM says otherwise.
inline QApplication& ensureQtApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zared4-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt must outlive every static of the test program.
    return *new QApplication(argc, argv);
}
