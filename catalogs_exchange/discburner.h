#pragma once
#include <QList>
#include <QObject>
#include <QString>

// Writes one file to the root of a data disc (Joliet names) with checksums, then reads the disc back to
// check them. Listing drives and asking for a disc wait for the answer; the burn and its check run on their
// own and report through the signals, on the user-interface thread, in this order: FileBurning and Progress
// while writing, BurnDone (empty error on success), then, after a good burn, VerifyStarted, VerifyingFile,
// any VerifyError and VerifyDone, and finally JobDone.
class DiscBurner : public QObject {
    Q_OBJECT
public:
    struct Device {
        QString address; // what the burner is told ("/dev/sr0", "stdio:/path/image.iso")
        QString text;    // what the drive list shows
    };

    using QObject::QObject;
    // Whether burning is possible at all on this machine; LastError says why not.
    virtual bool Available() const = 0;
    virtual QString LastError() const = 0;
    virtual QList<Device> Devices() = 0;
    virtual bool DeviceReady(const QString& address) = 0;
    // False, with LastError, when the burn could not start.
    virtual bool Burn(const QString& address, const QString& file, const QString& volumeLabel) = 0;
    virtual bool Busy() const = 0;

signals:
    void Progress(double percent);
    void FileBurning(const QString& name);
    void BurnDone(const QString& error);
    void VerifyStarted();
    void VerifyingFile(const QString& name);
    void VerifyError(const QString& file, const QString& error);
    void VerifyDone(int errors);
    void JobDone();
};
