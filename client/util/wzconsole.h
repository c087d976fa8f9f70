#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Runs console programs (the database tools) and captures what they print. The program is started
// directly with its argument list, never through a shell. Blocks the calling thread until the program
// ends; run it on the wait dialog's worker to keep the windows alive.

// Receives one output line without its line break; called on the thread that runs the program.
using ConsoleLineHandler = std::function<void(const QString& line)>;

// Exit codes besides the program's own.
inline constexpr int kConsoleStartFailed = -1;
inline constexpr int kConsoleCancelled = 1223;

// Runs program with arguments in workingFolder (empty: the current one), standard output and standard error
// together. With onLine set, each complete line goes to it; a line that ended in a lone CR (a progress line
// rewritten in place) is passed on only with rawOutput. Without onLine, everything printed is appended to
// output at the end, as printed with rawOutput, else through NormalizeConsoleText. Setting *cancel (it is
// cleared at the start) ends the program and its children. Returns the exit code; kConsoleStartFailed when
// the program cannot be started or ended by a signal; kConsoleCancelled after a cancel.
int RunConsoleCapture(const QString& program, const QStringList& arguments, QString& output,
                      bool rawOutput = false, const ConsoleLineHandler& onLine = {},
                      std::atomic_bool* cancel = nullptr, const QString& workingFolder = {});

// RunConsoleCapture with the output text discarded.
int RunConsole(const QString& program, const QStringList& arguments, bool rawOutput = false,
               std::atomic_bool* cancel = nullptr, const ConsoleLineHandler& onLine = {},
               const QString& workingFolder = {});

// Console output as text with CR LF line breaks: a CR not followed by LF returns to the start of its line,
// so what follows replaces the line ("abc", CR, "X" gives "X").
QString NormalizeConsoleText(const QString& text);
