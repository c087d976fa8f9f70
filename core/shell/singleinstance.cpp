#include "singleinstance.h"

#include "dailylog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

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
