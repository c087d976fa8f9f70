/*
 * Merges two settings files, the machine's and the account's, into one lookup, and writes either
 * kind with the rights its readers need. Both files are loaded once, in the constructor, so a
 * later write() does not show in an object that already exists. write() chooses owner and mode by
 * whether the path is the machine's file.
 */
#include "clientsettings.h"

#include "installationsettings.h"

#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isMachineFile(const std::string& file) {
    // Resolving links and dots lets /etc/zared4/../zared4/client.conf count as the machine's file
    // too; when that fails, the plain absolute path is compared.
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(file), ec);
    return (ec ? fs::absolute(file) : target) == fs::path(ClientSettings::kMachineFile);
}

// The machine's settings; an account outside its group is told how to get in.
SettingsFile::Values readMachineFile(const std::string& file) {
    // Only a file that exists but cannot be read stops here; a missing one goes on to read() and
    // ends as an empty map.
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), R_OK) != 0)
        throw std::runtime_error("Tài khoản này không đọc được " + file +
                                 ": người quản trị cần thêm nó vào nhóm " + ClientSettings::kMachineGroup +
                                 " (usermod -aG " + ClientSettings::kMachineGroup +
                                 " <tài khoản>) rồi đăng nhập lại máy");
    return SettingsFile::read(file, SettingsFile::Readers::OwnerAndGroup).value_or(SettingsFile::Values{});
}

} // namespace

ClientSettings::ClientSettings(const std::string& machineFile, const std::string& userFile)
    : machine_(readMachineFile(machineFile)),
      user_(SettingsFile::read(userFile, SettingsFile::Readers::Owner).value_or(SettingsFile::Values{})) {}

std::string ClientSettings::userPath() {
    return InstallationSettings::userConfigFolder() + "/client.conf";
}

std::optional<std::string> ClientSettings::value(const std::string& key) const {
    // The account's map comes first and presence alone decides, so an empty entry there hides a
    // filled one of the machine.
    for (const auto* values : {&user_, &machine_})
        if (auto it = values->find(key); it != values->end())
            return it->second;
    return std::nullopt;
}

std::optional<int> ClientSettings::logKeepDays() const {
    return SettingsFile::days(InstallationSettings::kLogKeepDays,
                              value(InstallationSettings::kLogKeepDays).value_or(""));
}

void ClientSettings::write(const std::string& file, const std::string& serverAddress,
                           const std::string& passPhrase) {
    const SettingsFile::Values values = {{kServerAddress, serverAddress},
                                         {InstallationSettings::kWirePassPhrase, passPhrase}};
    const std::string content =
        SettingsFile::text("ZARED4: thiết lập của máy trạm trong văn phòng; giữ kín tệp này.", values);
    if (isMachineFile(file)) {
        // The group is looked up before anything is written, so without it the old file stays as
        // it was.
        const group* users = ::getgrnam(kMachineGroup);
        if (!users)
            throw std::runtime_error(std::string("Chưa có nhóm ") + kMachineGroup +
                                     ": hãy chạy \"groupadd --system " + kMachineGroup + "\"");
        SettingsFile::replace(file, content, 0640, SettingsFile::Owner{0, users->gr_gid});
        return;
    }
    // Stays unset for an ordinary account. A 0600 file that root kept for itself in another
    // account's folder would be unreadable to that account.
    std::optional<SettingsFile::Owner> owner;
    if (::geteuid() == 0)
        owner = SettingsFile::folderOwner(fs::path(file).parent_path().string());
    SettingsFile::replace(file, content, 0600, owner);
}
