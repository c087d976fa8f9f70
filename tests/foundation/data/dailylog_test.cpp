/*
 * Checks the daily log: concurrent writing, removal of old day files, the copy on standard error
 * and the owner of what root creates. All tests share the one DailyLog instance, so each switches
 * it on with a base path of its own and off again before deleting its folder. The last part of
 * that path starts the file names, and the files lie in a LOG folder beside it.
 */
#include "dailylog.h"
#include "logdays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DailyLog, WritesStampedLinesFromManyThreadsIntoTheDaysFile) {
    // The process id keeps runs that happen at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("zared4-log-" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto& log = DailyLog::instance();
    // This line must not turn up later: the count of 200 below leaves no room for it.
    log.write("before switch-on: dropped");
    log.switchOn((folder / "zared4").string());
    std::string file = log.currentFile();
    EXPECT_TRUE(std::regex_match(fs::path(file).filename().string(),
                                 std::regex(R"(zared4\.\d{4}_\d{2}_\d{2}\.log)")));
    EXPECT_EQ(fs::path(file).parent_path(), folder / "LOG");

    std::vector<std::thread> writers;
    // The thread number is captured by value, because the loop changes it while earlier threads
    // may still be starting.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLog("dòng " + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& w : writers)
        w.join();
    log.switchOff();

    std::ifstream in(file, std::ios::binary);
    std::string line;
    int lines = 0;
    // getline cuts at the line feed and leaves the carriage return, hence the final \r. Matching
    // the whole line also catches text from two threads mixed into one.
    std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}; dòng \d-\d+\r)");
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 200);
    fs::remove_all(folder);
}

TEST(DailyLog, RemovesItsOwnDayFilesPastTheKeptDaysAndNothingElse) {
    const fs::path folder = fs::temp_directory_path() / ("zared4-prune-" + std::to_string(getpid()));
    fs::create_directories(folder / "LOG");
    // Each name tests one limit of the removal: today, exactly 90 days, another program's prefix,
    // a further suffix, a date that is not one, and an unrelated file.
    const std::vector<std::string> kept = {"zared4." + LogDayBefore(0) + ".log",
                                           "zared4." + LogDayBefore(90) + ".log", // the last day kept
                                           "zared4-server." + LogDayBefore(400) + ".log",
                                           "zared4." + LogDayBefore(400) + ".log.1",
                                           "zared4.2020_13_xx.log",
                                           "ghi chú.txt"};
    const std::vector<std::string> removed = {"zared4." + LogDayBefore(91) + ".log",
                                              "zared4." + LogDayBefore(400) + ".log"};
    for (const auto& names : {kept, removed})
        for (const auto& name : names)
            std::ofstream(folder / "LOG" / name) << "x";

    auto& log = DailyLog::instance();
    // The old files are already there, and switching on is what removes those past the limit.
    log.switchOn((folder / "zared4").string());
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder / "LOG" / name)) << name;
    for (const auto& name : removed)
        EXPECT_FALSE(fs::exists(folder / "LOG" / name)) << name;

    // A shorter limit acts at once: the file of 90 days ago, kept until now, goes without another
    // switch-on.
    log.setKeepDays(30);
    EXPECT_FALSE(fs::exists(folder / "LOG" / ("zared4." + LogDayBefore(90) + ".log")));
    EXPECT_TRUE(fs::exists(folder / "LOG" / ("zared4." + LogDayBefore(0) + ".log")));

    // Under systemd the lines reach the journal through standard error as well, without their stamps.
    log.setMirrorToStandardError(true);
    testing::internal::CaptureStderr();
    WriteLog("dòng cho nhật ký");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "dòng cho nhật ký\n");
    // These settings belong to the shared instance and would carry over into later tests of the
    // same process, so they are put back.
    log.setMirrorToStandardError(false);
    log.setKeepDays(DailyLog::kDefaultKeepDays);
    log.switchOff();
    fs::remove_all(folder);
}

TEST(DailyLog, RootWritingIntoAServicesFolderLeavesWhatItMakesToTheService) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root writes into another account's folder";
    // No account of this number has to exist, since chown and stat work with bare ids.
    constexpr uid_t kService = 65534;
    const fs::path folder = fs::temp_directory_path() / ("zared4-service-log-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kService, kService), 0);
    auto& log = DailyLog::instance();
    log.switchOn((folder / "zared4-server").string());
    WriteLog("thiết lập");
    // The file name is taken while the log is still on.
    const std::string file = log.currentFile();
    log.switchOff();
    struct stat info {};
    // Both the LOG folder and the file in it are new, so each needs the service as its owner.
    for (const fs::path& made : {folder / "LOG", fs::path(file)}) {
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_uid, kService) << made;
    }
    fs::remove_all(folder);
}
