/*
 * Answers lookups from two layers read at construction: the installation's own values, which
 * setValue() and secret() change and write back, and optional defaults, which are only read. An
 * empty value counts as not set.
 */
#include "installationsettings.h"

#include "hexdigest.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

InstallationSettings::InstallationSettings(std::string path, const std::string& defaultsPath)
    : path_(std::move(path)) {
    // Secrets that others can read are no longer secrets: refuse rather than use them silently.
    values_ = SettingsFile::read(path_, SettingsFile::Readers::Owner).value_or(SettingsFile::Values{});
    if (!defaultsPath.empty())
        defaults_ = SettingsFile::read(defaultsPath, SettingsFile::Readers::Everyone)
                        .value_or(SettingsFile::Values{});
}

// A variable set to an empty text is treated like a missing one. Without HOME the folder is
// relative to the working directory.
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

// Writes all of values_ and takes no lock: its callers already hold mutex_, which cannot be locked
// twice.
void InstallationSettings::save() const {
    // Root sets up a service's folder (/etc/zared4 owned by zared4): the file stays the service's.
    std::optional<SettingsFile::Owner> owner;
    if (::geteuid() == 0) {
        struct stat folder {};
        if (::stat(fs::path(path_).parent_path().c_str(), &folder) == 0 && folder.st_uid != 0)
            owner = SettingsFile::Owner{folder.st_uid, folder.st_gid};
    }
    SettingsFile::replace(
        path_, SettingsFile::text("ZARED4 installation settings: keep this file private.", values_), 0600,
        owner);
}

std::string InstallationSettings::value(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    // With "update.base=" in the own file and a value in the defaults, the default is returned; if
    // both are empty, the fallback is.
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
    // The defaults are not consulted, so a secret found only there is not shared between
    // installations. A new one is saved before it is returned, or the next start would make a
    // different one.
    auto& v = values_[key];
    if (v.empty()) {
        v = randomHex(24);
        save();
    }
    return v;
}
