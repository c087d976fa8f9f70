#pragma once
#include "settingsfile.h"

#include <map>
#include <mutex>
#include <string>

// The installation's secrets and addresses: the wire pass phrase, the database password of a stand-alone
// server, archive passwords, the internet servers, the update base. Kept as "key=value" lines in a file that
// only its owner may read (0600), or, in a service's folder that root keeps for the service's group
// (/etc/zared4 root:zared4), root's file that the group reads (0640 root:zared4); never in code, logs or
// messages. Any other file that its group or others may read, or that they may write, is refused
// (std::runtime_error naming it and the fix).
// Written by root into such a service's folder, the file is 0640 root:<its group>; into a folder that
// another account owns, 0600 and that account's.
// An optional defaults file (the office service's conffile, readable by all, holding no secret) gives the
// values that the settings file itself does not.
class InstallationSettings {
public:
    static constexpr const char* kWirePassPhrase = "wire.passphrase";
    static constexpr const char* kDatabasePassword = "db.password";
    static constexpr const char* kInternetServers = "internet.servers"; // comma-separated IPv4 addresses
    static constexpr const char* kArchivePassword = "archive.password";
    static constexpr const char* kUpdateBase = "update.base";
    static constexpr const char* kUpdatePublicKey = "update.publickey";
    static constexpr const char* kLogKeepDays = "log.keep.days"; // days the daily log files are kept

    explicit InstallationSettings(std::string path = defaultPath(), const std::string& defaultsPath = {});

    std::string value(const std::string& key, const std::string& fallback = {}) const;
    void setValue(const std::string& key, const std::string& value); // saves at once
    // The value of `key`, made as a fresh random secret (and saved) when the installation has none yet.
    std::string secret(const std::string& key);
    const std::string& path() const { return path_; }

    // The program's own file: $ZARED4_SETTINGS, else $XDG_CONFIG_HOME/zared4/zared4.conf (~/.config when
    // unset), for root too: /etc/zared4 is the office service's.
    static std::string defaultPath();
    // The office service's file: $ZARED4_SETTINGS, else /etc/zared4/zared4.conf for root, else defaultPath().
    static std::string servicePath();
    // The account's configuration folder of the program: $XDG_CONFIG_HOME/zared4 (~/.config/zared4).
    static std::string userConfigFolder();

private:
    void save() const;

    std::string path_;
    mutable std::mutex mutex_;
    SettingsFile::Values values_;
    SettingsFile::Values defaults_;
};
