#pragma once
#include <string>

// A fresh folder that only this user can enter (0700), removed with everything in it when the object goes.
// For files that must not outlive the work they serve, such as a plain database dump.
class PrivateTempFolder {
public:
    // Made inside `parent` (the system's temporary folder when empty); throws std::runtime_error.
    explicit PrivateTempFolder(const std::string& parent = {}, const std::string& prefix = "zared4-");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
