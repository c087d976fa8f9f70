#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// At most one running copy per program file. Copies are told apart by the full path of the program file,
// compared without regard to case, per user: a copy started from another folder is another program. The
// first copy listens on a local socket named after that path, in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder); a later one asks it to come to the front and is then ended
// by its caller with exit code 0, before any window or data module exists.
//   SingleInstance instance(QCoreApplication::applicationFilePath());
//   if (!instance.Claim()) return 0;
// User-interface thread; the object must live as long as the copy keeps the claim.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFile, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now holds the claim); false when another copy runs and has been
    // asked to come to the front. A copy started anew by the running one (its process id in
    // ZARED4_RESTARTED_FROM, see RestartProgram) first waits, up to kPredecessorWaitMs, for that one to
    // end, and then takes over.
    bool Claim();
    static constexpr int kPredecessorWaitMs = 60000;
    bool IsClaimed() const { return server_ != nullptr; }
    // The local socket name for a program file, and where that socket lives.
    static QString KeyFor(const QString& programFile);
    static QString SocketFor(const QString& programFile);

signals:
    // Another copy was started and handed over: bring the main window to the front.
    void ActivationRequested();

private:
    static void waitForPredecessor();
    bool handOver();
    void serveHandOver();

    QString key_;
    QLocalServer* server_ = nullptr;
};
