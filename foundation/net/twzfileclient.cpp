/*
 * Turns each file operation into one request on the shared connection: the arguments are encoded
 * into a payload, sent under the operation's code, and the reply is decoded or returned as it
 * came. backup, restore and merge have no operation code of their own and go through callFunction,
 * which sends a function name with positional string arguments. Listing and deleting run under the
 * short time limit; transfers, functions and table copies under the long one.
 */
#include "twzfileclient.h"

using namespace FileMessages;

std::vector<Entry> TWzFileClient::list(const std::string& folder) {
    return decodeEntries(connection_.call(WireOp::FileList, encodePath(folder), timeouts_.shortWork));
}

std::string TWzFileClient::get(const std::string& path) {
    return connection_.call(WireOp::FileGet, encodePath(path), timeouts_.longWork);
}

// The reply is dropped, so success shows only in the call returning without an exception.
void TWzFileClient::put(const std::string& path, const std::string& content) {
    connection_.call(WireOp::FilePut, encode(PutRequest{path, content}), timeouts_.longWork);
}

void TWzFileClient::remove(const std::string& path) {
    connection_.call(WireOp::FileDelete, encodePath(path), timeouts_.shortWork);
}

FunctionResult TWzFileClient::callFunction(const std::string& name,
                                           const std::vector<std::string>& arguments) {
    return decodeFunctionResult(
        connection_.call(WireOp::Call, encode(FunctionCall{name, arguments}), timeouts_.longWork));
}

FunctionResult TWzFileClient::backup(const std::string& unit) {
    return callFunction(kBackup, {unit});
}

std::string TWzFileClient::restore(const std::string& archivePath, bool withToolCatalogues) {
    // Arguments are text, so the flag travels as "1" or "0". Only `result` is passed on; the rest
    // of the function's reply is dropped here.
    return callFunction(kRestore, {archivePath, withToolCatalogues ? "1" : "0"}).result;
}

std::string TWzFileClient::merge(const std::string& archivePath) {
    return callFunction(kMerge, {archivePath}).result;
}

std::string TWzFileClient::exportTable(const std::string& table, const std::string& unit) {
    return decodePath(connection_.call(WireOp::FileTableExport, encode(TableExportRequest{table, unit}),
                                       timeouts_.longWork));
}

std::uint64_t TWzFileClient::importTable(const std::string& path, const std::string& table) {
    return decodeRowCount(connection_.call(WireOp::FileTableImport, encode(TableImportRequest{path, table}),
                                           timeouts_.longWork));
}
