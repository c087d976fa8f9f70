/*
 * Builds the options of each maintenance step from the setup and hands the work to the cluster,
 * backup, restore or structure update class. No state is kept here between calls: the superuser
 * account and the restore object are made anew each time, so the result of CheckArchive reaches
 * Replace only through the CheckedBackup that the caller carries.
 */
#include "localmaintenance.h"

#include "dailylog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databaserestore.h"
#include "installationlayout.h"
#include "installationsettings.h"
#include "localcluster.h"
#include "pgserveraccount.h"
#include "structureupdate.h"

#include <filesystem>

namespace LocalMaintenance {

namespace {

PgServerAccount superuser(const SingleMachineSetup& setup) {
    return PgServerAccount::superuserOf(LocalCluster(setup.cluster));
}

DatabaseRestore restoreWith(const SingleMachineSetup& setup, const std::string& password) {
    DatabaseRestore::Options options;
    options.account = superuser(setup);
    options.archivePassword = password;
    return DatabaseRestore(options);
}

// The folder of the daily log, where the structure update leaves its change script.
std::string logFolder() {
    std::string file = DailyLog::instance().currentFile();
    // Without a current log file there is no folder to take, so LOG under the temporary folder is
    // used.
    if (file.empty())
        return (std::filesystem::temp_directory_path() / "LOG").string();
    return std::filesystem::path(file).parent_path().string();
}

} // namespace

bool PostgresInstalled(const SingleMachineSetup& setup) {
    std::error_code ec;
    const std::string& bin = setup.cluster.binDir;
    // The error_code overloads make a folder that cannot be examined count as missing programs
    // instead of throwing.
    return std::filesystem::exists(bin + "/pg_ctl", ec) && std::filesystem::exists(bin + "/psql", ec);
}

void StartCluster(const SingleMachineSetup& setup) {
    LocalCluster(setup.cluster).ensureRunning();
}

std::string ArchivePassword() {
    return InstallationSettings().secret(InstallationSettings::kArchivePassword);
}

BackupResult BackupPg(const SingleMachineSetup& setup, const std::string& folder) {
    DatabaseBackup::Options options;
    options.account = superuser(setup);
    options.database = setup.database;
    options.archivePassword = ArchivePassword();
    return DatabaseBackup(options).BackupPg(folder);
}

BackupCheck CheckArchive(const SingleMachineSetup& setup, const std::string& archive,
                         const std::string& password) {
    return restoreWith(setup, password).check(archive);
}

RestoreResult Replace(const SingleMachineSetup& setup, const CheckedBackup& backup) {
    // The password stays empty because CheckArchive has already unpacked the archive, and backup
    // carries what is to be loaded.
    return restoreWith(setup, {}).replace(backup, setup.database);
}

std::unique_ptr<StructureUpdateSteps> StructureUpdateOf(const SingleMachineSetup& setup,
                                                        const std::string& unit, int year,
                                                        std::function<void(const std::string&)> log) {
    ::StructureUpdate::Options o;
    o.account = superuser(setup);
    o.liveDatabase = setup.database;
    o.dbDir = DatabaseMigrator::defaultDbDir();
    o.scriptFolder = logFolder();
    o.nationalUnitList = (InstallationLayout::dataFiles() / "dmdv" / "dmdv.csv").string();
    o.unit = unit;
    o.year = year;
    o.log = std::move(log);
    // Returned through its interface, so callers depend only on StructureUpdateSteps; o, with the
    // log callback in it, is moved and not used again.
    return std::make_unique<::StructureUpdate>(std::move(o));
}

} // namespace LocalMaintenance
