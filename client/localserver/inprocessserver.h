#pragma once
#include "singlemachinesetup.h"

#include <memory>
#include <string>

class ApplicationServer;

// The application server run inside the single-machine client, on the user's own socket, over the program's
// own cluster and database. The client starts and stops it here and otherwise speaks to it over the wire, as
// to any server. Every call blocks (run it behind the wait dialog) and throws std::exception with a message
// for the user. One thread at a time.
class InProcessServer {
public:
    // passPhrase: the wire key the client connects with; dataFolder: the program's data folder, where the
    // file service keeps its folder BKRM (the program folder may be read-only).
    InProcessServer(SingleMachineSetup setup, std::string passPhrase, std::string dataFolder);
    ~InProcessServer();
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    // Whether the cluster of `setup` has been made once.
    static bool DatabaseExists(const SingleMachineSetup& setup);

    // Starts the cluster (creating it first when missing) and creates or brings the database up to date.
    void bringUpDatabase();
    // Starts listening; bringUpDatabase() must have run.
    void startServer();
    bool isRunning() const;
    void stop();

    // Whether the database holds no user yet, so that its first administrator must be made.
    bool needsFirstAdministrator();
    void createFirstAdministrator(const std::string& unit, const std::string& userName,
                                  const std::string& fullName, const std::string& password);

private:
    SingleMachineSetup setup_;
    std::string passPhrase_;
    std::string dataFolder_;
    std::string appConninfo_;
    std::unique_ptr<ApplicationServer> server_;
};
