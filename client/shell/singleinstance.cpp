#include "singleinstance.h"

#include "dailylog.h"
#include "restartprogram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kHandOverWaitMs = 2000;
const QByteArray kActivate = "activate\n";
const QByteArray kAcknowledge = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString& programFile, QObject* parent)
    : QObject(parent), key_(SocketFor(programFile)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::KeyFor(const QString& programFile) {
    const QFileInfo info(programFile);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    // Socket names are short and shared by all users of the machine: a digest of the path, and the user.
    const QByteArray digest = QCryptographicHash::hash(path.toLower().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zared4-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest.toHex().left(24)));
}

QString SingleInstance::SocketFor(const QString& programFile) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()
                               ? runtime
                               : QDir::tempPath();
    return QDir(folder).filePath(KeyFor(programFile));
}

bool SingleInstance::Claim() {
    if (server_)
        return true;
    waitForPredecessor();
    if (handOver())
        return false;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(key_)) {
        // A socket left behind by a copy that crashed answers nobody: take its place.
        QLocalServer::removeServer(key_);
        if (!server->listen(key_)) {
            const std::string reason = server->errorString().toStdString();
            delete server;
            // Two copies started at the same moment: the other one won.
            if (handOver())
                return false;
            WriteLog("Không kiểm tra được bản đang chạy của chương trình: " + reason);
            return true;
        }
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serveHandOver);
    return true;
}

namespace {

// A process that has ended but whose parent has not collected it yet counts as ended.
bool processRuns(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

} // namespace

void SingleInstance::waitForPredecessor() {
    const QByteArray named = qgetenv(kRestartedFromVariable);
    if (named.isEmpty())
        return;
    // Once read it is spent: a copy this one starts must not wait for the old one again.
    qunsetenv(kRestartedFromVariable);
    bool ok = false;
    const pid_t predecessor = named.toInt(&ok);
    if (!ok || predecessor <= 0 || predecessor == ::getpid())
        return;
    QElapsedTimer waited;
    waited.start();
    while (processRuns(predecessor)) {
        if (waited.elapsed() > kPredecessorWaitMs) {
            WriteLog("Bản chương trình cũ (" + named.toStdString() + ") chưa kết thúc, không chờ nữa");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SingleInstance::handOver() {
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(kHandOverWaitMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kHandOverWaitMs);
    // The running copy answers once it has taken the request; a copy that is busy still counts as running.
    socket.waitForReadyRead(kHandOverWaitMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::serveHandOver() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == kActivate) {
                socket->write(kAcknowledge);
                socket->flush();
                emit ActivationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
