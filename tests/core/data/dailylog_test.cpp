/*
 * Takes the shared DailyLog through its life: a line written before switchOn is dropped, four
 * threads then write through WriteLog, and the file is read after switchOff.
 */
#include "dailylog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(DailyLog, WritesStampedLinesFromManyThreadsIntoTheDaysFile) {
    fs::path folder = fs::temp_directory_path() / ("zared4-log-" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto& log = DailyLog::instance();
    log.write("before switch-on: dropped");
    log.switchOn((folder / "zared4").string());
    std::string file = log.currentFile();
    EXPECT_TRUE(std::regex_match(fs::path(file).filename().string(),
                                 std::regex(R"(zared4\.\d{4}_\d{2}_\d{2}\.log)")));
    EXPECT_EQ(fs::path(file).parent_path(), folder / "LOG");

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) WriteLog("dòng " + std::to_string(t) + "-" + std::to_string(i));
        });
    // Joined before switching off, since a line written later would be missing from the count.
    for (auto& w : writers) w.join();
    log.switchOff();

    std::ifstream in(file, std::ios::binary);
    std::string line;
    int lines = 0;
    // Reading stops at '\n', so the '\r' stays in the line and is required here. Matching whole
    // lines also exposes writes that ran into each other.
    std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}; dòng \d-\d+\r)");
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 200);
    fs::remove_all(folder);
}
