#pragma once
#include <string>
#include <vector>

// A fresh folder that only this user can enter (0700), removed with everything in it when the object goes.
// For files that must not outlive the work they serve, such as a plain database dump. A folder made for
// this process (forThisProcess) carries its process id, so that what a killed process left is told from
// the folders of processes still running and removed by removeLeftovers().
class PrivateTempFolder {
public:
    // Made inside `parent` (the system's temporary folder when empty); throws std::runtime_error.
    explicit PrivateTempFolder(const std::string& parent = {}, const std::string& prefix = "zared4-");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // "<prefix><process id>-": the prefix of a folder of this process.
    static std::string forThisProcess(const std::string& prefix);
    // Removes the folders "<prefix><process id>-…" of this user in `parent` (the system's temporary folder
    // when empty) whose process no longer runs; returns their paths.
    static std::vector<std::string> removeLeftovers(const std::string& parent, const std::string& prefix);
    // Whether no process of this decimal id runs any more (false for a text that is no process id).
    static bool processGone(const std::string& pid);

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
