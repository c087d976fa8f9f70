#pragma once
#include "databasebackup.h"
#include "localcluster.h"
#include "pgserveraccount.h"

#include <string>

// How the single-machine maintenance forms (backup, restore, structure update, disc backup) reach the
// program's own database: the private cluster and database the data module keeps, its superuser over the
// private socket, and the installation's archive password. User-interface thread or the wait's worker.
namespace LocalMaintenance {

LocalCluster::Options ClusterOptions();
std::string DatabaseName();
PgServerAccount Superuser();
// The archive password of the installation, made once when it has none yet.
std::string ArchivePassword();
// One backup archive of the database in `folder` (DatabaseBackup::BackupPg).
BackupResult BackupPg(const std::string& folder);
// The folder of the daily log, where the structure update leaves its change script.
std::string LogFolder();

} // namespace LocalMaintenance
