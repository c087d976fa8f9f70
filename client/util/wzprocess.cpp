#include "wzprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGraceMs = 5000;

QString canonicalExecutable(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

bool runsExecutable(long long pid, const QString& executable) {
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    struct stat info {};
    if (::stat(QFile::encodeName(entry).constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return QFile::symLinkTarget(entry + "/exe") == executable;
}

std::vector<long long> runningProcessIds() {
    std::vector<long long> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const long long pid = entry.toLongLong(&numeric);
        if (numeric)
            ids.push_back(pid);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A descriptor that stays bound to one process, so a reused id never receives our signal. Through syscall:
// the C library's header lacks C linkage for C++ callers.
int openProcess(long long pid) {
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

void signalProcess(int pidfd, int signal) {
    ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

bool waitForEnd(int pidfd, int timeoutMs) {
    pollfd watch{pidfd, POLLIN, 0};
    return ::poll(&watch, 1, timeoutMs) > 0;
}

} // namespace

long long FindProcessByName(const QString& executablePath) {
    if (executablePath.isEmpty())
        return 0;
    const QString executable = canonicalExecutable(executablePath);
    const long long self = ::getpid();
    for (const long long pid : runningProcessIds()) {
        if (pid != self && runsExecutable(pid, executable))
            return pid;
    }
    return 0;
}

bool KillProcessByName(const QString& executablePath) {
    const long long pid = FindProcessByName(executablePath);
    if (pid == 0)
        return false;
    const int pidfd = openProcess(pid);
    if (pidfd < 0)
        return true; // it ended meanwhile
    // The id may have been reused between the search and the opening; from now on the descriptor holds it.
    if (runsExecutable(pid, canonicalExecutable(executablePath))) {
        signalProcess(pidfd, SIGTERM);
        if (!waitForEnd(pidfd, kGraceMs)) {
            signalProcess(pidfd, SIGKILL);
            waitForEnd(pidfd, kGraceMs);
        }
    }
    ::close(pidfd);
    return true;
}
