#pragma once
#include "appserverconnection.h"
#include "twzkbmmemtable.h"

#include <functional>

// A memory table that fetches its rows from the application server with its own SQL and parameters and
// writes its changes back to `TableName` by `KeyFields` (post, then ApplyUpdates). The connection is not
// owned. Errors arrive as RemoteError (the server's text) or WireError.
class TWzClientQuery : public TWzKbmMemTable {
public:
    explicit TWzClientQuery(AppServerConnection* connection = nullptr) : connection_(connection) {}

    void SetConnection(AppServerConnection* connection) { connection_ = connection; }
    AppServerConnection* Connection() const { return connection_; }

    // Closes, asks the server, and opens on the first row; then runs AfterOpen.
    void Fetch();
    // Runs the statement without expecting rows.
    void ExecSQL();
    // Sends the pending changes; on success nothing is pending, on failure everything stays as it was.
    void ApplyUpdates();

    // Run after every Fetch: display labels, widths and hidden fields.
    std::function<void(TWzClientQuery&)> AfterOpen;
    // Sets how grids show a field, if the query has it.
    void SetDisplay(std::string_view field, std::string label, int width = 0);
    void HideFields(std::initializer_list<std::string_view> fields);

private:
    AppServerConnection& connection() const;
    AppServerConnection* connection_;
};
