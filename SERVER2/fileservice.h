#pragma once
#include "assetdatatransfer.h"
#include "bkrmfolder.h"

#include <string>

class ApplicationServer;
class PgConnectionPool;
struct ServerSession;

// The application server's file service ("FileService"): listing, reading, writing and deleting files inside
// the work folder "BKRM" of the program folder, copying one asset table out and in with COPY, and the server
// functions "BACKUP", "RESTORE" and "GHEPDL" (CALL, names matched without regard to case). Every operation
// runs only for a logged-on session and only inside "BKRM". Payloads: FileMessages.
class FileService {
public:
    struct Options {
        std::string programFolder; // "BKRM" is made in it; empty: the folder of the running program
        std::string assetSchema = "public";
        std::size_t maxFileSize = 192u << 20; // a file travels whole in one frame
    };

    FileService(PgConnectionPool& pool, Options options);

    // Adds the operations to `server` (before it starts). The server keeps its own copy of the service, so
    // this object may go; `pool` must live as long as the server serves.
    void registerWith(ApplicationServer& server) const;

    std::string list(const ServerSession& session, const std::string& payload) const;
    std::string get(const ServerSession& session, const std::string& payload) const;
    std::string put(const ServerSession& session, const std::string& payload) const;
    std::string remove(const ServerSession& session, const std::string& payload) const;
    std::string call(const ServerSession& session, const std::string& payload) const;
    std::string exportTable(const ServerSession& session, const std::string& payload) const;
    std::string importTable(const ServerSession& session, const std::string& payload) const;

    const BkrmFolder& folder() const { return folder_; }

private:
    Options options_;
    BkrmFolder folder_;
    AssetDataTransfer assets_;
};
