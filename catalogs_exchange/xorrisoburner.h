#pragma once
#include "discburner.h"

#include <QProcess>

// The disc burner over xorriso: drives from "xorriso -devices", a disc from "-toc", the burn and its MD5
// check as two asynchronous runs whose packet output XorrisoOutput reads. ExtraDevices are offered after
// the drives found (an image file "stdio:/path" burns like a disc).
class XorrisoBurner : public DiscBurner {
    Q_OBJECT
public:
    explicit XorrisoBurner(QObject* parent = nullptr);
    ~XorrisoBurner() override;

    QList<Device> ExtraDevices;
    QString Program; // the xorriso program; found on the path when the burner is made

    bool Available() const override;
    QString LastError() const override { return lastError_; }
    QList<Device> Devices() override;
    bool DeviceReady(const QString& address) override;
    bool Burn(const QString& address, const QString& file, const QString& volumeLabel) override;
    bool Busy() const override;

private:
    QString runAndWait(const QStringList& args, int* exitCode);
    void start(const QStringList& args);
    void readLines();
    void finished(int exitCode, QProcess::ExitStatus status);

    enum class Phase { Idle, Writing, Checking };
    Phase phase_ = Phase::Idle;
    QProcess process_;
    QByteArray pending_;
    QString lastError_;
    QString address_;
    QString discName_;
    QString firstProblem_;
    bool written_ = false;
    int mismatches_ = 0;
    bool checked_ = false;
};
