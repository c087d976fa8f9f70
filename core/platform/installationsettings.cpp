#include "installationsettings.h"

#include "hexdigest.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

InstallationSettings::InstallationSettings(std::string path) : path_(std::move(path)) { load(); }

std::string InstallationSettings::defaultPath() {
    if (const char* env = std::getenv("ZARED4_SETTINGS"); env && *env) return env;
    if (geteuid() == 0) return "/etc/zared4/zared4.conf";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zared4/zared4.conf";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/zared4/zared4.conf";
}

void InstallationSettings::load() {
    // Secrets that others can read are no longer secrets: refuse rather than use them silently.
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw std::runtime_error("Tệp cấu hình " + path_ + " chứa mật khẩu nhưng người khác đọc được; hãy chạy \"chmod 600 " +
                                 path_ + "\" rồi mở lại chương trình");
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq != std::string::npos) values_[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

void InstallationSettings::save() const {
    fs::path file(path_);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".new";
    {
        // Created private before anything is written into it.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) throw std::runtime_error("Không ghi được tệp cấu hình " + path_);
        // Root sets up a service's folder (/etc/zared4 owned by zared4): the file stays the service's.
        struct stat folder {};
        if (::geteuid() == 0 && ::stat(file.parent_path().c_str(), &folder) == 0 && folder.st_uid != 0 &&
            ::fchown(fd, folder.st_uid, folder.st_gid) != 0) {
            ::close(fd);
            throw std::runtime_error("Không ghi được tệp cấu hình " + path_);
        }
        ::close(fd);
        std::ofstream out(temp, std::ios::trunc);
        out << "# ZARED4 installation settings: keep this file private.\n";
        for (const auto& [k, v] : values_) out << k << '=' << v << '\n';
        if (!out) throw std::runtime_error("Không ghi được tệp cấu hình " + path_);
    }
    fs::rename(temp, file);
}

std::string InstallationSettings::value(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() || it->second.empty() ? fallback : it->second;
}

void InstallationSettings::setValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    save();
}

std::string InstallationSettings::secret(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto& v = values_[key];
    if (v.empty()) {
        v = randomHex(24);
        save();
    }
    return v;
}
