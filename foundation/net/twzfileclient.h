#pragma once
#include "appserverconnection.h"
#include "filemessages.h"

#include <chrono>
#include <string>
#include <vector>

// The client of the application server's file service ("FileService"): files inside the server's work folder
// "BKRM" and the server functions "BACKUP", "RESTORE" and "GHEPDL". Paths are relative to "BKRM"; the paths
// the server itself hands back ("BKRM\<folder>\<file>") are accepted as they are. The connection must be
// logged on. Errors: RemoteError with the server's text, WireError for the transport. Thread-safe as far as
// the connection is.
class TWzFileClient {
public:
    struct Timeouts {
        std::chrono::milliseconds shortWork{60000}; // listing, deleting
        std::chrono::milliseconds longWork{900000}; // transfers, server functions, table copies
    };

    explicit TWzFileClient(AppServerConnection& connection) : connection_(connection) {}
    TWzFileClient(AppServerConnection& connection, Timeouts timeouts)
        : connection_(connection), timeouts_(timeouts) {}

    // The files and folders of `folder` ("" is "BKRM" itself), by name.
    std::vector<FileMessages::Entry> list(const std::string& folder = {});
    std::string get(const std::string& path);
    // Writes the whole file, replacing one of the same name; its folder must exist.
    void put(const std::string& path, const std::string& content);
    // Deletes a file, or a folder with everything in it.
    void remove(const std::string& path);

    // A server function by name with its arguments.
    FileMessages::FunctionResult callFunction(const std::string& name,
                                              const std::vector<std::string>& arguments);
    // "BACKUP": the unit's archive; `result` is its path on the server, `data` its bytes.
    FileMessages::FunctionResult backup(const std::string& unit);
    // "RESTORE": "1" loaded, "0" no such archive or not a backup, otherwise the database's message.
    std::string restore(const std::string& archivePath, bool withToolCatalogues);
    // "GHEPDL": like restore() for the asset tables and their catalogues only.
    std::string merge(const std::string& archivePath);

    // One table's rows of the unit and the units below it into a .bk file; returns its path on the server.
    std::string exportTable(const std::string& table, const std::string& unit);
    // A .bk file on the server into the table's staging table; returns the rows loaded.
    std::uint64_t importTable(const std::string& path, const std::string& table);

private:
    AppServerConnection& connection_;
    Timeouts timeouts_;
};
