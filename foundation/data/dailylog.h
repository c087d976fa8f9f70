#pragma once
#include <mutex>
#include <string>

// The program's daily log: one file a day, "<program file name>.yyyy_mm_dd.log", in a LOG folder (the one
// given, else that of the program folder; the temporary folder's when it cannot be created). Each line is
// "yyyy-mm-dd hh:nn:ss.zzz; " + text + CR LF, written at once. Safe to call from any thread;
// writes nothing until it is switched on at start-up.
// The program's own day files older than the kept number of days are removed when the log is switched on
// and at the first line of each new day; other files of the folder are left alone. Run as root in a folder
// that another account owns (the office service's), the folder and files it makes belong to that account.
class DailyLog {
public:
    static constexpr int kDefaultKeepDays = 90;

    static DailyLog& instance();

    // programFile is the full path of the running program; its folder holds LOG.
    void switchOn(const std::string& programFile);
    // The same with the log in logFolder, which is created when missing.
    void switchOn(const std::string& programFile, const std::string& logFolder);
    void switchOff();
    bool isOn() const;
    // Day files dated more than `days` days before today go (at once when the log is on).
    void setKeepDays(int days);
    // Each line also goes to standard error, without its time stamp (the journal stamps it).
    void setMirrorToStandardError(bool mirror);
    void write(const std::string& text);
    // The file that a line written now goes to (empty while switched off).
    std::string currentFile() const;

private:
    DailyLog() = default;
    std::string fileForToday() const;
    void pruneLocked(const std::string& today);

    mutable std::mutex mutex_;
    bool on_ = false;
    bool mirror_ = false;
    int keepDays_ = kDefaultKeepDays;
    std::string folder_;
    std::string programName_;
    std::string prunedOn_; // the day ("yyyy_mm_dd") whose old files were last removed
};

// Shorthand for DailyLog::instance().write(text).
void WriteLog(const std::string& text);
