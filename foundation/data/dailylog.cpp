/*
 * Appends time-stamped lines to one file a day and removes the program's own outdated day files.
 * switchOn() settles the folder and the program name; write() then derives the file from the
 * current date and opens and closes it for each line, so a new day needs no switch. One mutex
 * guards the state, and pruneLocked() and fileForToday() rely on their caller holding it.
 * prunedOn_ makes the first line of another day prune before it is written.
 */
#include "dailylog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDayLength = 10; // "yyyy_mm_dd"

struct Now {
    std::tm local{};
    int millis = 0;
};

Now now() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    Now n;
    localtime_r(&secs, &n.local);
    // The milliseconds within the second, from the same instant as the seconds: 1234567 ms leaves
    // 567.
    n.millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
    return n;
}

std::string dayText(const std::tm& day) {
    char text[16];
    std::strftime(text, sizeof text, "%Y_%m_%d", &day);
    return text;
}

// The day `days` days before `today` (noon, so that no clock change moves it to another day).
std::string dayBefore(std::tm today, int days) {
    // The day may drop to zero or below; mktime() carries it into the month before, so day 3 less
    // 5 days, that is day -2, becomes a valid date.
    today.tm_mday -= days;
    today.tm_hour = 12;
    // -1 lets mktime() work out for itself whether summer time applies on the new day.
    today.tm_isdst = -1;
    std::mktime(&today);
    return dayText(today);
}

// Checks the shape only, digits with '_' at positions 4 and 7, not whether the month or day
// exists.
bool isDay(const std::string& text) {
    if (text.size() != kDayLength)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i == 4 || i == 7;
        if (separator ? text[i] != '_' : (text[i] < '0' || text[i] > '9'))
            return false;
    }
    return true;
}

// Root writing into a folder that another account owns (the office service's log folder during a set-up)
// hands what it makes to that account, so that the service can go on writing and pruning there.
void giveToFolderOwner(const fs::path& folder, const std::function<int(uid_t, gid_t)>& change) {
    struct stat owner {};
    if (::geteuid() == 0 && ::stat(folder.c_str(), &owner) == 0 && owner.st_uid != 0)
        change(owner.st_uid, owner.st_gid);
}

bool makeFolder(const fs::path& folder) {
    std::error_code ec;
    const bool made = fs::create_directories(folder, ec);
    // create_directories() returns false for a folder that was already there, so an existing
    // folder keeps its owner. A new one takes the owner of its parent.
    if (made)
        giveToFolderOwner(folder.parent_path(),
                          [&](uid_t uid, gid_t gid) { return ::chown(folder.c_str(), uid, gid); });
    return fs::is_directory(folder, ec) && access(folder.c_str(), W_OK) == 0;
}

} // namespace

DailyLog& DailyLog::instance() {
    static DailyLog log;
    return log;
}

void DailyLog::switchOn(const std::string& programFile) {
    switchOn(programFile, (fs::path(programFile).parent_path() / "LOG").string());
}

void DailyLog::switchOn(const std::string& programFile, const std::string& logFolder) {
    std::lock_guard lock(mutex_);
    programName_ = fs::path(programFile).filename().string();
    fs::path folder = logFolder;
    // An empty, uncreatable or unwritable folder leads to the temporary folder; the log is
    // switched on either way.
    if (folder.empty() || !makeFolder(folder)) {
        folder = fs::temp_directory_path() / "LOG";
        makeFolder(folder);
    }
    folder_ = folder.string();
    on_ = true;
    pruneLocked(dayText(now().local));
}

void DailyLog::switchOff() {
    std::lock_guard lock(mutex_);
    on_ = false;
}

bool DailyLog::isOn() const {
    std::lock_guard lock(mutex_);
    return on_;
}

void DailyLog::setKeepDays(int days) {
    std::lock_guard lock(mutex_);
    keepDays_ = days;
    if (on_)
        pruneLocked(dayText(now().local));
}

void DailyLog::setMirrorToStandardError(bool mirror) {
    std::lock_guard lock(mutex_);
    mirror_ = mirror;
}

void DailyLog::pruneLocked(const std::string& today) {
    // Set before the scan, so that a folder that cannot be read is not scanned again for each line
    // of the day.
    prunedOn_ = today;
    std::tm day{};
    const std::time_t secs = std::time(nullptr);
    localtime_r(&secs, &day);
    const std::string oldest = dayBefore(day, keepDays_);
    const std::string prefix = programName_ + ".";
    const std::string suffix = ".log";
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The exact length, prefix and suffix together keep out files of programs whose names
        // merely begin alike.
        if (name.size() != prefix.size() + kDayLength + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix))
            continue;
        const std::string date = name.substr(prefix.size(), kDayLength);
        // Dates in yyyy_mm_dd order compare as text the way they do as days. A file dated exactly
        // `oldest` stays: with 1 day to keep, yesterday's file is left.
        if (isDay(date) && date < oldest && it->is_regular_file(ec)) {
            std::error_code ignored; // a file that cannot go now goes another day
            fs::remove(it->path(), ignored);
        }
    }
}

std::string DailyLog::fileForToday() const {
    return (fs::path(folder_) / (programName_ + "." + dayText(now().local) + ".log")).string();
}

std::string DailyLog::currentFile() const {
    std::lock_guard lock(mutex_);
    return on_ ? fileForToday() : std::string();
}

void DailyLog::write(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!on_)
        return;
    auto n = now();
    if (const std::string today = dayText(n.local); today != prunedOn_)
        pruneLocked(today);
    char stamp[40];
    std::size_t len = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &n.local);
    std::snprintf(stamp + len, sizeof stamp - len, ".%03d; ", n.millis);
    const std::string line = stamp + text + "\r\n";
    // A line that cannot be written is dropped: the log never stops the program.
    const int fd = ::open(fileForToday().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        giveToFolderOwner(folder_, [fd](uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); });
        // The whole line goes out in one write to a file opened with O_APPEND, so it lands at the
        // current end even when another process appends too.
        [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
        ::close(fd);
    }
    if (mirror_)
        std::fprintf(stderr, "%s\n", text.c_str());
}

void WriteLog(const std::string& text) {
    DailyLog::instance().write(text);
}
