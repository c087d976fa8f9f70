#pragma once
#include <string>
#include <vector>

// Runs a program with an argument list (never through a shell) and waits for it.
// Standard output and error are captured together. Thread-safe; blocks the caller. The program is killed
// when the calling process dies, so nothing it writes (a plain dump) goes on without its owner.
struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or was killed by a signal
    std::string output; // standard output and error, interleaved
};

class ProcessRunner {
public:
    // Runs `program` with `args`. When `runAsUser` is not empty and this process is root,
    // the program runs as that system user (through runuser).
    static ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                             const std::string& runAsUser = {},
                             const std::vector<std::string>& extraEnvironment = {});
};
