/*
 * Ties a temporary folder to an object's lifetime and clears away folders whose process has died.
 * forThisProcess() puts the process id after the prefix and removeLeftovers() reads it back from
 * there, so both need the same prefix.
 */
#include "privatetempfolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

PrivateTempFolder::PrivateTempFolder(const std::string& parent, const std::string& prefix) {
    fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp makes the folder 0700.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Không tạo được thư mục tạm trong " + base.string() + ": " +
                                 std::strerror(errno));
    // mkdtemp has replaced the six X's in place with the name it chose.
    path_ = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string PrivateTempFolder::forThisProcess(const std::string& prefix) {
    return prefix + std::to_string(::getpid()) + "-";
}

bool PrivateTempFolder::processGone(const std::string& pid) {
    // Nine digits fit a 32-bit pid_t; anything else counts as not gone, so its folder stays.
    if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), ::isdigit))
        return false;
    // Signal 0 only tests. EPERM means the process exists, so ESRCH alone proves it gone.
    return ::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> PrivateTempFolder::removeLeftovers(const std::string& parent,
                                                            const std::string& prefix) {
    std::vector<std::string> removed;
    std::error_code ec;
    const fs::path base = parent.empty() ? fs::temp_directory_path(ec) : fs::path(parent);
    for (const auto& item : fs::directory_iterator(base, ec)) {
        const std::string name = item.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string rest = name.substr(prefix.size());
        struct stat info {};
        // lstat() does not follow links, so a link to a folder is skipped. After the prefix,
        // "4711-Ab12Cd" gives process 4711.
        if (::lstat(item.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid() || !processGone(rest.substr(0, rest.find('-'))))
            continue;
        std::error_code removeError;
        fs::remove_all(item.path(), removeError);
        if (!removeError)
            removed.push_back(item.path().string());
    }
    return removed;
}
