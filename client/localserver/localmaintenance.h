#pragma once
#include "maintenanceresults.h"
#include "singlemachinesetup.h"
#include "structureupdatesteps.h"

#include <functional>
#include <memory>
#include <string>

// How the single-machine maintenance forms (backup, restore, structure update, disc backup) reach the
// program's own database: the private cluster and database of `setup`, its superuser over the private
// socket, and the installation's archive password. Blocking; user-interface thread or the wait's worker.
namespace LocalMaintenance {

// Whether PostgreSQL's own programs are installed where the cluster expects them.
bool PostgresInstalled(const SingleMachineSetup& setup);
// Starts the cluster when it is stopped (creating it when missing); throws with a message.
void StartCluster(const SingleMachineSetup& setup);
// The archive password of the installation, made once when it has none yet.
std::string ArchivePassword();
// One backup archive of the database in `folder`.
BackupResult BackupPg(const SingleMachineSetup& setup, const std::string& folder);
// Unpacks the archive once, with `password`, checking the script it holds; the answer's backup is what
// Replace() loads. Changes nothing.
BackupCheck CheckArchive(const SingleMachineSetup& setup, const std::string& archive,
                         const std::string& password);
// Replaces the database by the checked backup, brought up to the program's scripts; the server must be
// stopped.
RestoreResult Replace(const SingleMachineSetup& setup, const CheckedBackup& backup);
// The structure update of the database, for the working unit and year, logging each step to `log`; its change
// script goes to the folder of the daily log.
std::unique_ptr<StructureUpdateSteps> StructureUpdateOf(const SingleMachineSetup& setup,
                                                        const std::string& unit, int year,
                                                        std::function<void(const std::string&)> log);

} // namespace LocalMaintenance
