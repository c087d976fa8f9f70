/*
 * Gathers what the maintenance forms need from THDMDF().Local, the installation settings and the
 * daily log. ClusterOptions feeds Superuser, and BackupPg joins that account with the database
 * name and archive password into one set of backup options.
 */
#include "localmaintenance.h"

#include "dailylog.h"
#include "installationsettings.h"
#include "tthdmdf.h"

#include <filesystem>

namespace LocalMaintenance {

LocalCluster::Options ClusterOptions() {
    return THDMDF().Local.cluster;
}

std::string DatabaseName() {
    return THDMDF().Local.database;
}

PgServerAccount Superuser() {
    return PgServerAccount::superuserOf(LocalCluster(ClusterOptions()));
}

std::string ArchivePassword() {
    return InstallationSettings().secret(InstallationSettings::kArchivePassword);
}

BackupResult BackupPg(const std::string& folder) {
    DatabaseBackup::Options options;
    options.account = Superuser();
    options.database = DatabaseName();
    options.archivePassword = ArchivePassword();
    return DatabaseBackup(options).BackupPg(folder);
}

std::string LogFolder() {
    // While the daily log names no file, the folder falls back to LOG under the system's temporary
    // directory.
    std::string file = DailyLog::instance().currentFile();
    if (file.empty())
        return (std::filesystem::temp_directory_path() / "LOG").string();
    return std::filesystem::path(file).parent_path().string();
}

} // namespace LocalMaintenance
