#pragma once
#include "bytes.h"
#include "datasetcodec.h"
#include "paramlist.h"
#include "resolverdelta.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The payloads of the application server's operations, shared by client and server. Data sets travel in the
// data-set codec; every decoder checks what it reads (DataError on anything malformed).
namespace ServerMessages {

inline constexpr const char* kQueryService = "KVE_QUERY";
inline constexpr const char* kQueryServiceVersion = "kbmMW_1.0";
inline constexpr std::uint32_t kProtocolVersion = 1;

struct Hello {
    std::string service = kQueryService;
    std::string version = kQueryServiceVersion;
    std::uint32_t protocol = kProtocolVersion;
};
Bytes encode(const Hello& m);
Hello decodeHello(std::string_view payload);

struct LogonRequest {
    std::string unit;       // ma_dv2
    std::string userName;
    std::string password;   // travels inside the TLS channel only; never stored or logged
};
Bytes encode(const LogonRequest& m);
LogonRequest decodeLogonRequest(std::string_view payload);

// What the session knows after a log-on. `token` lets further pooled connections join the same session.
struct SessionInfo {
    std::string token;
    std::string unit;
    std::string userName;
    std::string fullName;   // ho_ten
    std::int64_t userId = 0;
    bool admin = false;
    bool dev = false;
    std::string superiorName;  // ten_cq1 of the unit
    std::string unitName;      // ten_cq2
    bool mustChangePassword = false;
};
Bytes encode(const SessionInfo& m);
SessionInfo decodeSessionInfo(std::string_view payload);

// One statement of a QUERY or MULTI_QUERY request; `params` absent means the table had none.
struct Statement {
    std::string sql;
    std::optional<ParamList> params;
    std::int32_t flag = 0;  // 0: opened, its rows come back; otherwise executed, nothing comes back
};
Bytes encode(const std::vector<Statement>& statements);
std::vector<Statement> decodeStatements(std::string_view payload);

// Reply of MULTI_QUERY (and QUERY, with one element): one data set per statement, or none when executed.
// The server writes it as it reads the rows, so it is built with a ByteWriter directly.
void writeResultCount(ByteWriter& out, std::uint32_t count);
void writeNoResult(ByteWriter& out);
void writeResultStart(ByteWriter& out);   // followed by a data set (DataSetCodec::writeDataSetHeader, writeRow)
std::vector<std::optional<DataSetCodec::DataSet>> decodeResults(std::string_view payload);

Bytes encode(const ResolverDelta& delta);
ResolverDelta decodeResolveRequest(std::string_view payload);
// Reply of RESOLVE: the inserted rows as the database stored them, in the delta's field order.
Bytes encodeStoredInserts(const std::vector<std::vector<Value>>& rows);
std::vector<std::vector<Value>> decodeStoredInserts(std::string_view payload);

std::string toString(const Bytes& bytes);

} // namespace ServerMessages
