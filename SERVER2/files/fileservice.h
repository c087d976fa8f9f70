#pragma once
#include "assetdatatransfer.h"
#include "bkrmfolder.h"
#include "unitquota.h"

#include <chrono>
#include <cstdint>
#include <string>

class ApplicationServer;
class PgConnectionPool;
struct ServerSession;

// The application server's file service ("FileService"): listing, reading, writing and deleting files inside
// the work folder "BKRM" of the program folder, copying one asset table out and in with COPY, and the server
// functions "BACKUP", "RESTORE" and "GHEPDL" (CALL, names matched without regard to case). Every operation
// runs only for a logged-on session and only inside the session unit's own part of "BKRM", which the client
// sees as "BKRM"; the functions and the table copies act on the session's unit and need an administrator,
// and their outputs (the work folders) are the administrators' alone: another user neither sees, reads,
// writes nor deletes them. Each unit's part has a quota that writes reserve before they start, and work
// folders go after `workFolderAge` (and at start). Payloads: FileMessages.
class FileService {
public:
    struct Options {
        std::string programFolder; // "BKRM" is made in it; empty: the folder of the running program
        std::string assetSchema = "public";
        std::size_t maxFileSize = 192u << 20; // a file travels whole in one frame
        std::uint64_t unitQuota = 2ull << 30; // bytes one unit may keep under "BKRM"
        std::chrono::seconds workFolderAge{std::chrono::hours(24)};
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
    // The session unit's part of "BKRM", with work folders past their age removed.
    BkrmFolder unitFolder(const ServerSession& session) const;
    // Refuses a user other than an administrator a path in a work folder.
    void requireRightsTo(const ServerSession& session, const BkrmFolder& folder,
                         const std::filesystem::path& path) const;

    Options options_;
    BkrmFolder folder_;
    AssetDataTransfer assets_;
    UnitQuota quota_;
};
