#pragma once
#include "settingsfile.h"

#include <optional>
#include <string>

// What an office hands to its accountants' machines: the application server's address ("server.address",
// in place of a server.txt beside the program) and the wire pass phrase, and how long the daily log is kept.
// The machine's file /etc/zared4/client.conf (0640 root:zared4-users: the accounts of that group read it)
// holds them for every account; an account's own $XDG_CONFIG_HOME/zared4/client.conf (0600) overrides them
// key by key. Nothing is read from the program folder.
class ClientSettings {
public:
    static constexpr const char* kMachineFile = "/etc/zared4/client.conf";
    static constexpr const char* kMachineGroup = "zared4-users";
    static constexpr const char* kServerAddress = "server.address";

    // Reads both files; a missing one is no error. Throws std::runtime_error (Vietnamese, naming the file and
    // the fix) for a file this account cannot read or that others may read or change.
    explicit ClientSettings(const std::string& machineFile = kMachineFile,
                            const std::string& userFile = userPath());

    // The account's value, else the machine's; nullopt when neither file names the key (an empty value
    // counts: it says the key is there without a value).
    std::optional<std::string> value(const std::string& key) const;
    // Days to keep the daily log files (log.keep.days), nullopt when not set; throws for a value that is no
    // positive number.
    std::optional<int> logKeepDays() const;

    static std::string userPath();
    // Writes a client settings file with the server's address and the pass phrase, replacing one there. The
    // machine's file is 0640 root:zared4-users; any other is 0600 and, written by root, belongs to the
    // account that owns the folder it goes into. Throws std::runtime_error (Vietnamese).
    static void write(const std::string& file, const std::string& serverAddress,
                      const std::string& passPhrase);

private:
    SettingsFile::Values machine_;
    SettingsFile::Values user_;
};
