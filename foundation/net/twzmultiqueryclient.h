#pragma once
#include "appserverconnection.h"
#include "twzkbmmemtable.h"

#include <string>
#include <vector>

// Fetches the results of several memory tables in one round trip: their SQL texts and parameters go in one
// MULTI_QUERY request, the server runs them in order in one transaction (a filling statement first, the
// selects from its temporary tables after it), and each reply is loaded into its table. A table whose Tag is
// not 0 is executed and left closed and empty. Raises on every failure, before any table is touched.
class TWzMultiQueryClient {
public:
    // Which remote function the request names; this system's server serves only sUniDac ("MULTI_QUERY").
    enum class TDbServer { sUniDac, sFireDac, sIBO, sFIBPLUS, sZDBC };
    static constexpr std::size_t kMaxTables = 80;

    AppServerConnection* Client = nullptr;
    TDbServer DbServer = TDbServer::sUniDac;
    std::string QueryService = "KVE_QUERY";
    std::string QueryServiceVersion = "kbmMW_1.0";

    bool GetMultiQueryData(const std::vector<TWzKbmMemTable*>& tables);
};
