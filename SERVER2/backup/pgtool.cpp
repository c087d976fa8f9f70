/*
 * Runs a program against one database and words its failure. run() adds the connection to the
 * caller's arguments, passes the password through the environment and logs the output, but returns
 * it unchanged so that failureText() can quote it.
 */
#include "pgtool.h"

#include "asciitext.h"
#include "dailylog.h"
#include "serverlog.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

PgTool::PgTool(std::string program, PgServerAccount account)
    : program_(std::move(program)), account_(std::move(account)) {}

bool PgTool::exists() const {
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(program_, ec);
}

ProcessResult PgTool::run(const std::string& database, const std::vector<std::string>& args) const {
    std::vector<std::string> all = args;
    // These follow the caller's arguments, so `args` must not end with an option still waiting for
    // its value.
    all.push_back("--no-password");
    all.push_back("--dbname=" + account_.toolConninfo(database));
    auto result = ProcessRunner::run(program_, all, {}, account_.toolEnvironment());
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line = trimBlanks(line); !line.empty())
            WriteServerLog(line);
    }
    return result;
}

std::string PgTool::failureText(const ProcessResult& result) const {
    std::string tool = fs::path(program_).filename().string();
    std::string text = result.exitCode < 0 ? "Không chạy được " + tool + " hoặc nó bị dừng giữa chừng"
                                           : tool + " kết thúc với mã lỗi " + std::to_string(result.exitCode);
    std::string output = trimBlanks(result.output);
    return output.empty() ? text : text + ":\n" + output;
}
