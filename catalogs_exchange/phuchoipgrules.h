#pragma once
#include "maintenanceresults.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

// The restore's checks and steps in their order, with the parts of the machine it needs replaceable, so
// that tests drive it against a database of their own. Nothing changes before the user's Yes; from then
// on the live database is replaced only by a complete, migrated load, and on failure the server is started
// again. Messages go through MsgBox. User-interface thread; the load runs behind the wait dialog.
class PhucHoiPgRules {
public:
    enum class Outcome { Refused, Cancelled, Failed, Restored };

    struct Machine {
        std::function<bool()> PostgresInstalled;
        std::function<void()> StartCluster; // starts the cluster when it is stopped; throws with a message
        std::function<std::string()> ArchivePassword;
        // The password of an old archive as the user types it; nullopt when the user gave none.
        std::function<std::optional<std::string>()> AskPassword;
        // Unpacks and checks the archive once; Replace loads what it kept.
        std::function<BackupCheck(const std::string& archive, const std::string& password)> CheckArchive;
        std::function<RestoreResult(const CheckedBackup& backup)> Replace;
        std::function<void()> StopServer;
        std::function<void()> StartServer;
        std::function<void()> Restart;
    };

    // The single-machine program's own cluster, database, server and restart.
    static Machine LocalMachine();

    explicit PhucHoiPgRules(Machine machine) : machine_(std::move(machine)) {}
    Outcome Run(const QString& file);

private:
    Machine machine_;
};
