#include "installationsettings.h"

#include "hexdigest.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A service's folder kept by root (/etc/zared4 root:zared4): the group that may read the secrets in it, or
// nullopt for any other folder. A folder its group or others may write is no place for a shared secret.
std::optional<gid_t> serviceGroup(const std::string& file) {
    struct stat folder {};
    if (::stat(fs::path(file).parent_path().c_str(), &folder) != 0 || folder.st_uid != 0 ||
        folder.st_gid == 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    return folder.st_gid;
}

// Who may read the file: its owner alone, or root's file shared with the group of the service's folder.
SettingsFile::Readers readers(const std::string& file) {
    struct stat info {};
    const auto group = serviceGroup(file);
    if (group && ::stat(file.c_str(), &info) == 0 && info.st_uid == 0 && info.st_gid == *group)
        return SettingsFile::Readers::OwnerAndGroup;
    return SettingsFile::Readers::Owner;
}

} // namespace

InstallationSettings::InstallationSettings(std::string path, const std::string& defaultsPath)
    : path_(std::move(path)) {
    // Secrets that others can read are no longer secrets: refuse rather than use them silently.
    values_ = SettingsFile::read(path_, readers(path_)).value_or(SettingsFile::Values{});
    if (!defaultsPath.empty())
        defaults_ = SettingsFile::read(defaultsPath, SettingsFile::Readers::Everyone)
                        .value_or(SettingsFile::Values{});
}

std::string InstallationSettings::userConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/zared4";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/zared4";
}

std::string InstallationSettings::defaultPath() {
    if (const char* env = std::getenv("ZARED4_SETTINGS"); env && *env)
        return env;
    return userConfigFolder() + "/zared4.conf";
}

std::string InstallationSettings::servicePath() {
    if (const char* env = std::getenv("ZARED4_SETTINGS"); env && *env)
        return env;
    return ::geteuid() == 0 ? "/etc/zared4/zared4.conf" : defaultPath();
}

void InstallationSettings::save() const {
    // Root sets up a service: in its root-kept folder the file stays root's and its group reads it; in a
    // folder another account owns, the file is that account's.
    std::optional<SettingsFile::Owner> owner;
    mode_t mode = 0600;
    if (::geteuid() == 0) {
        struct stat folder {};
        if (const auto group = serviceGroup(path_)) {
            owner = SettingsFile::Owner{0, *group};
            mode = 0640;
        } else if (::stat(fs::path(path_).parent_path().c_str(), &folder) == 0 && folder.st_uid != 0) {
            owner = SettingsFile::Owner{folder.st_uid, folder.st_gid};
        }
    }
    SettingsFile::replace(
        path_, SettingsFile::text("ZARED4 installation settings: keep this file private.", values_), mode,
        owner);
}

std::string InstallationSettings::value(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    for (const auto* values : {&values_, &defaults_})
        if (auto it = values->find(key); it != values->end() && !it->second.empty())
            return it->second;
    return fallback;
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
