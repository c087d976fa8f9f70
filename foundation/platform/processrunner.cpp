/*
 * Starts a child with its output tied to a pipe, reads that pipe to its end, then collects the
 * exit status. A failure to start is not thrown: it comes back as exit code -1 with a text in the
 * output.
 */
#include "processrunner.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& runAsUser) {
    std::vector<std::string> argv;
    // Only root can switch accounts this way; for any other caller runAsUser is ignored and the
    // program runs as the caller.
    if (!runAsUser.empty() && geteuid() == 0) {
        argv = {"/usr/sbin/runuser", "-u", runAsUser, "--"};
    }
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged; the
// null ends the list as execve needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

ProcessResult ProcessRunner::run(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& runAsUser, const std::vector<std::string>& extraEnvironment) {
    ProcessResult result;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copies dup2 makes below
    // lose the flag and stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.output = "pipe() failed";
        return result;
    }
    auto argv = commandLine(program, args, runAsUser);
    auto env = environmentWith(extraEnvironment);
    auto argvPtr = pointers(argv);
    auto envPtr = pointers(env);
    const pid_t parent = getpid();

    // Only async-signal-safe calls between fork and exec: everything else was prepared above.
    const pid_t pid = fork();
    if (pid == 0) {
        // A parent that died before prctl took effect would trigger no signal, so its id is
        // compared afterwards.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        const int nullInput = open("/dev/null", O_RDONLY);
        if (nullInput < 0 || dup2(nullInput, STDIN_FILENO) < 0 || dup2(pipeFds[1], STDOUT_FILENO) < 0 ||
            dup2(pipeFds[1], STDERR_FILENO) < 0)
            _exit(127);
        execve(argvPtr[0], argvPtr.data(), envPtr.data());
        _exit(127);
    }
    // With this end still open here, read() would never see the end of the output.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buffer[4096];
    // Draining comes before waitpid: a child blocked on a full pipe would never exit.
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The child above exits with 127 when it cannot start the program, so a program that itself
    // ends with 127 is reported as -1 too.
    result.exitCode = WIFEXITED(status) && WEXITSTATUS(status) != 127 ? WEXITSTATUS(status) : -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && result.output.empty())
        result.output = "cannot start " + argv[0];
    return result;
}
