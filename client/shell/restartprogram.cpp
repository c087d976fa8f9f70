/*
 * Launches a second process of the same executable, then ends this one's event loop.
 */
#include "restartprogram.h"

#include <QCoreApplication>
#include <QProcess>

bool RestartProgram() {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    // The first argument is the program itself, already given by setProgram, so it is dropped.
    process.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRestartedFromVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    if (!process.startDetached())
        return false;
    // Reached only once the new copy has started; otherwise this one keeps running.
    QCoreApplication::quit();
    return true;
}
