/*
 * Appends time-stamped lines to a log file whose name carries the current date. Switching on
 * settles the folder and program name, and each write then works out the file name afresh, so the
 * first line after midnight starts a new file. One mutex guards the switch, the folder and the
 * name, and is held during the file output too, so lines from several threads do not mix.
 */
#include "dailylog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Now {
    std::tm local{};
    int millis = 0;
};

Now now() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    Now n;
    localtime_r(&secs, &n.local);
    n.millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
    return n;
}

// Judges by the outcome rather than by the creation call: a folder that already exists passes, one
// without write permission does not. Errors go into ec instead of being thrown.
bool makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) && access(folder.c_str(), W_OK) == 0;
}

} // namespace

DailyLog& DailyLog::instance() {
    static DailyLog log;
    return log;
}

void DailyLog::switchOn(const std::string& programFile) {
    // No lock is taken here, because the overload called takes it and std::mutex must not be
    // locked twice by one thread.
    switchOn(programFile, (fs::path(programFile).parent_path() / "LOG").string());
}

void DailyLog::switchOn(const std::string& programFile, const std::string& logFolder) {
    std::lock_guard lock(mutex_);
    programName_ = fs::path(programFile).filename().string();
    fs::path folder = logFolder;
    if (folder.empty() || !makeFolder(folder)) {
        folder = fs::temp_directory_path() / "LOG";
        makeFolder(folder);
    }
    folder_ = folder.string();
    on_ = true;
}

void DailyLog::switchOff() {
    std::lock_guard lock(mutex_);
    on_ = false;
}

bool DailyLog::isOn() const {
    std::lock_guard lock(mutex_);
    return on_;
}

// Callers must hold mutex_: this reads folder_ and programName_ without locking.
std::string DailyLog::fileForToday() const {
    auto n = now();
    char date[16];
    std::strftime(date, sizeof date, "%Y_%m_%d", &n.local);
    return (fs::path(folder_) / (programName_ + "." + date + ".log")).string();
}

std::string DailyLog::currentFile() const {
    std::lock_guard lock(mutex_);
    return on_ ? fileForToday() : std::string();
}

void DailyLog::write(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!on_) return;
    auto n = now();
    char stamp[40];
    std::size_t len = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &n.local);
    std::snprintf(stamp + len, sizeof stamp - len, ".%03d; ", n.millis);
    // Binary mode keeps the CR LF as written. The stream closes at the end of the call, which
    // flushes the line.
    std::ofstream out(fileForToday(), std::ios::app | std::ios::binary);
    out << stamp << text << "\r\n";
}

void WriteLog(const std::string& text) { DailyLog::instance().write(text); }
