/*
 * Checks the connection, the server type and the batch size, in that order, then hands the whole
 * batch to the connection; a refusal is an exception, so false is never returned.
 */
#include "twzmultiqueryclient.h"

#include "dataerror.h"
#include "remoteerror.h"

bool TWzMultiQueryClient::GetMultiQueryData(const std::vector<TWzKbmMemTable*>& tables) {
    if (!Client || !Client->isConnected()) throw DataError("No connection could be obtained.");
    if (DbServer != TDbServer::sUniDac) throw RemoteError("Máy chủ chỉ phục vụ MULTI_QUERY");
    // With kMaxTables at 80, batches of 1 and 80 pass; 0 and 81 raise.
    if (tables.empty() || tables.size() > kMaxTables)
        throw DataError("Một yêu cầu gửi từ 1 đến " + std::to_string(kMaxTables) + " bảng dữ liệu");
    Client->runTogether(tables);
    return true;
}
