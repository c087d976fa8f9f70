/*
 * Runs real programs through RunConsole and RunConsoleCapture and checks their output, exit codes,
 * working folder and cancellation. RunConsole hands each line to a callback, while
 * RunConsoleCapture appends the text to a string of the caller's. Unless raw output is asked for,
 * a lone carriage return drops what the line held so far, and NormalizeConsoleText applies the
 * same rule to a finished text.
 */
#include "qtprinters.h"
#include "wzconsole.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace {

const QString kShell = "/bin/sh";

// True once the process has ended (or is left as a zombie), within a minute.
bool ends(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // The entry under /proc disappears once the process has been collected by its parent, so a
        // failed read means that it has ended.
        if (!std::getline(stat, line))
            return true;
        // The program name stands in parentheses and may hold blanks or ')' itself, so the search
        // starts from the last ')'. In "123 (sh) S 1" that is index 7 and the state is at index 9.
        const char state = line.at(line.rfind(')') + 2);
        if (state == 'Z' || state == 'X')
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct LinesCase {
    const char* script;
    // Raw keeps "50%" as a line of its own when a carriage return follows; otherwise "100%"
    // overwrites it and only that arrives.
    bool raw;
    std::vector<QString> lines;
};

TEST(RunConsole, DeliversLinesToTheHandler) {
    const std::vector<LinesCase> cases = {
        {"printf 'a\\r\\nb'", false, {"a", "b"}},
        {"printf '50%%\\r100%%\\n'", false, {"100%"}},
        {"printf '50%%\\r100%%\\n'", true, {"50%", "100%"}},
        {"printf 'one\\ntwo\\n'", false, {"one", "two"}},
        {"echo err 1>&2", false, {"err"}},
    };
    for (const LinesCase& c : cases) {
        std::vector<QString> lines;
        const int code = RunConsole(kShell, {"-c", c.script}, c.raw, nullptr,
                                    [&](const QString& line) { lines.push_back(line); });
        EXPECT_EQ(code, 0) << c.script;
        EXPECT_EQ(lines, c.lines) << c.script;
    }
}

TEST(RunConsole, LinesLongerThanAReadKeepTheirLetters) {
    // 300 three-byte letters: the reads cut through letters.
    std::vector<QString> lines;
    RunConsole(kShell, {"-c", "i=0; while [ $i -lt 300 ]; do printf 'ệ'; i=$((i+1)); done; echo"}, false,
               nullptr, [&](const QString& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 1u);
    // The letters make 900 bytes of UTF-8. Decoding each read by itself would put replacement
    // characters where a letter is split between two reads.
    EXPECT_EQ(lines[0], QString(300, QChar(0x1EC7)));
}

TEST(RunConsoleCapture, AppendsTheOutputAtTheEnd) {
    QString output = "trước:";
    EXPECT_EQ(RunConsoleCapture(kShell, {"-c", "printf 'x\\nabc\\rX'"}, output), 0);
    // The text already in the string stays, '\n' becomes "\r\n", and "abc" is lost to the carriage
    // return before X.
    EXPECT_EQ(output, "trước:x\r\nX");
    QString raw;
    RunConsoleCapture(kShell, {"-c", "printf 'x\\nabc\\rX'"}, raw, true);
    EXPECT_EQ(raw, "x\nabc\rX");
}

TEST(RunConsoleCapture, ExitCodesAndStartFailure) {
    QString output;
    EXPECT_EQ(RunConsoleCapture(kShell, {"-c", "exit 3"}, output), 3);
    EXPECT_EQ(RunConsoleCapture("/nonexistent/pg_dump", {"--version"}, output), kConsoleStartFailed);
    // $$ is the shell's own process id. A program ended by a signal has no exit code and yields
    // the same result as one that could not start.
    EXPECT_EQ(RunConsoleCapture(kShell, {"-c", "kill -9 $$"}, output), kConsoleStartFailed);
    EXPECT_EQ(output, "");
}

TEST(RunConsoleCapture, ArgumentsAreNotInterpretedByAShell) {
    QString output;
    // A shell would run the part behind ';' as a second command and replace $(id) by its output;
    // here echo receives both texts literally.
    EXPECT_EQ(RunConsoleCapture("/bin/echo", {"a; echo injected", "$(id)"}, output), 0);
    EXPECT_EQ(output, "a; echo injected $(id)\r\n");
}

TEST(RunConsoleCapture, RunsInTheWorkingFolder) {
    QTemporaryDir folder;
    std::vector<QString> lines;
    RunConsole(
        "/bin/pwd", {}, false, nullptr, [&](const QString& line) { lines.push_back(line); }, folder.path());
    ASSERT_EQ(lines.size(), 1u);
    // Both sides are resolved first, because the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(lines[0]).canonicalPath(), QDir(folder.path()).canonicalPath());
}

TEST(RunConsoleCapture, CancelEndsTheProgramAndItsChildren) {
    std::atomic_bool cancel = true; // cleared at the start, so it does not stop the run at once
    QString output;
    EXPECT_EQ(RunConsoleCapture(kShell, {"-c", "echo ok"}, output, false, {}, &cancel), 0);
    EXPECT_EQ(output, "ok\r\n");

    // Stopped as soon as the shell has started its child, which would otherwise sleep for ten minutes.
    std::vector<QString> lines;
    const int code =
        RunConsole(kShell, {"-c", "sleep 600 & echo $!; wait"}, false, &cancel, [&](const QString& line) {
            lines.push_back(line);
            cancel = true;
        });
    EXPECT_EQ(code, kConsoleCancelled);
    ASSERT_EQ(lines.size(), 1u);
    const pid_t child = lines[0].toInt();
    ASSERT_GT(child, 0) << lines[0].toStdString();
    const bool ended = ends(child);
    EXPECT_TRUE(ended) << "the shell's children must end with it";
    // Keeps a failed test from leaving the sleeping child behind.
    if (!ended)
        ::kill(child, SIGKILL);
}

TEST(NormalizeConsoleText, CarriageReturnRewritesTheLine) {
    EXPECT_EQ(NormalizeConsoleText("abc\rX"), "X");
    // An existing "\r\n" is neither doubled nor taken as a rewrite, so "b" survives.
    EXPECT_EQ(NormalizeConsoleText("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(NormalizeConsoleText("50%\r100%\n"), "100%\r\n");
}

} // namespace
