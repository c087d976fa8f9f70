#include "wzconsole.h"

#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

namespace {

constexpr qint64 kChunkSize = 255;
constexpr int kCancelPollMs = 50;

// Cuts the output read so far into lines for the line handler; what is left waits for more output.
class ConsoleLineSplitter {
public:
    ConsoleLineSplitter(bool rawOutput, const ConsoleLineHandler& onLine)
        : raw_(rawOutput), onLine_(onLine) {}

    void append(const QString& text) {
        pending_ += text;
        if (onLine_)
            deliverCompleteLines();
    }

    // At the end of the output: the rest as a last line, or into output when there is no handler.
    void finish(QString& output) {
        if (onLine_) {
            const QString last = withoutLineBreak(pending_);
            if (!last.isEmpty())
                onLine_(last);
        } else {
            output += raw_ ? pending_ : NormalizeConsoleText(pending_);
        }
        pending_.clear();
    }

private:
    void deliverCompleteLines() {
        for (;;) {
            const qsizetype lf = pending_.indexOf(u'\n');
            const qsizetype cr = pending_.indexOf(u'\r');
            if (cr >= 0 && (lf < 0 || cr < lf)) {
                // A CR at the very end may still be followed by LF.
                if (cr == pending_.size() - 1)
                    return;
                if (pending_.at(cr + 1) != u'\n') {
                    const QString line = withoutLineBreak(pending_.left(cr));
                    pending_.remove(0, cr + 1);
                    if (raw_)
                        onLine_(line);
                    continue;
                }
            }
            if (lf < 0)
                return;
            const QString line = withoutLineBreak(pending_.left(lf));
            pending_.remove(0, lf + 1);
            onLine_(line);
        }
    }

    static QString withoutLineBreak(QString line) {
        while (line.endsWith(u'\r') || line.endsWith(u'\n'))
            line.chop(1);
        return line;
    }

    const bool raw_;
    const ConsoleLineHandler& onLine_;
    QString pending_;
};

} // namespace

int RunConsoleCapture(const QString& program, const QStringList& arguments, QString& output, bool rawOutput,
                      const ConsoleLineHandler& onLine, std::atomic_bool* cancel,
                      const QString& workingFolder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // A process group of its own, so that a cancel also ends what the program started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return kConsoleStartFailed;
    // Nothing is typed into the program: a tool that asks for input gets end of input instead of hanging.
    process.closeWriteChannel();
    if (cancel)
        cancel->store(false);

    ConsoleLineSplitter splitter(rawOutput, onLine);
    QStringDecoder decoder(QStringDecoder::System);
    bool cancelled = false;
    for (;;) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        if (process.bytesAvailable() > 0) {
            splitter.append(decoder.decode(process.read(kChunkSize)));
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(kCancelPollMs);
    }

    if (cancelled) {
        // processId() is 0 once the program has ended; a group id of 0 would mean our own group.
        if (const qint64 pid = process.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
    }
    process.waitForFinished(-1);
    splitter.finish(output);
    if (cancelled)
        return kConsoleCancelled;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kConsoleStartFailed;
}

int RunConsole(const QString& program, const QStringList& arguments, bool rawOutput, std::atomic_bool* cancel,
               const ConsoleLineHandler& onLine, const QString& workingFolder) {
    QString discarded;
    return RunConsoleCapture(program, arguments, discarded, rawOutput, onLine, cancel, workingFolder);
}

QString NormalizeConsoleText(const QString& text) {
    QString result;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            result += line + "\r\n";
            line.clear();
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n')
                line.clear();
        } else {
            line += c;
        }
    }
    return result + line;
}
