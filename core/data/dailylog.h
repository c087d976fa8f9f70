#pragma once
#include <mutex>
#include <string>

// The program's daily log: one file a day, "<program file name>.yyyy_mm_dd.log", in a LOG folder (the one
// given, else that of the program folder; the temporary folder's when it cannot be created). Each line is
// "yyyy-mm-dd hh:nn:ss.zzz; " + text + CR LF, written at once. Safe to call from any thread;
// writes nothing until it is switched on at start-up.
class DailyLog {
public:
    static DailyLog& instance();

    // programFile is the full path of the running program; its folder holds LOG.
    void switchOn(const std::string& programFile);
    // The same with the log in logFolder, which is created when missing.
    void switchOn(const std::string& programFile, const std::string& logFolder);
    void switchOff();
    bool isOn() const;
    void write(const std::string& text);
    // The file that a line written now goes to (empty while switched off).
    std::string currentFile() const;

private:
    DailyLog() = default;
    std::string fileForToday() const;

    mutable std::mutex mutex_;
    bool on_ = false;
    std::string folder_;
    std::string programName_;
};

// Shorthand for DailyLog::instance().write(text).
void WriteLog(const std::string& text);
