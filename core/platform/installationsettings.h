#pragma once
#include <map>
#include <mutex>
#include <string>

// The installation's secrets and addresses: the wire pass phrase, the database password of a stand-alone
// server, archive passwords, the internet servers, the update base. Kept as "key=value" lines in a file that
// only its owner may read (0600); never in code, logs or messages.
// A file that its group or others may read or write is refused (std::runtime_error naming it and the fix).
// Written by root into a folder that another account owns, the file belongs to that account.
// Location: $ZARED4_SETTINGS, else /etc/zared4/zared4.conf for root, else
// $XDG_CONFIG_HOME/zared4/zared4.conf.
class InstallationSettings {
public:
    static constexpr const char* kWirePassPhrase = "wire.passphrase";
    static constexpr const char* kDatabasePassword = "db.password";
    static constexpr const char* kInternetServers = "internet.servers"; // comma-separated IPv4 addresses
    static constexpr const char* kArchivePassword = "archive.password";
    static constexpr const char* kUpdateBase = "update.base";
    static constexpr const char* kUpdatePublicKey = "update.publickey";

    explicit InstallationSettings(std::string path = defaultPath());

    std::string value(const std::string& key, const std::string& fallback = {}) const;
    void setValue(const std::string& key, const std::string& value); // saves at once
    // The value of `key`, made as a fresh random secret (and saved) when the installation has none yet.
    std::string secret(const std::string& key);
    const std::string& path() const { return path_; }

    static std::string defaultPath();

private:
    void load();
    void save() const;

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};
