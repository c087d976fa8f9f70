// Every request payload the server decodes, and the replies a client decodes: anything either decodes or
// raises DataError.
#include "dataerror.h"
#include "filemessages.h"
#include "servermessages.h"

// The first byte picks the decoder and the rest is its payload: a first byte of 23 gives 23 % 20 =
// 3, decodeStatements. The decoded values are dropped, since a DataError is the one failure
// allowed; another exception leaves the function and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // A view over the fuzzer's own bytes, zero bytes included. An input of one byte leaves it
    // empty, so the decoders meet an empty payload too.
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    using namespace ServerMessages;
    try {
        // The divisor has to equal the number of branches, nineteen cases and the default, which
        // takes 19. A decoder added without raising it would not be reached by its own number.
        switch (data[0] % 20) {
        case 0:
            decodeHello(payload);
            break;
        case 1:
            decodeLogonRequest(payload);
            break;
        case 2:
            decodeSessionInfo(payload);
            break;
        case 3:
            decodeStatements(payload);
            break;
        case 4:
            decodeResults(payload);
            break;
        case 5:
            decodeResolveRequest(payload);
            break;
        case 6:
            decodeStoredInserts(payload);
            break;
        case 7:
            decodeUserSaveRequest(payload);
            break;
        case 8:
            decodeNameRequest(payload);
            break;
        case 9:
            decodePasswordRequest(payload);
            break;
        case 10:
            decodeGroupSaveRequest(payload);
            break;
        case 11:
            decodeRightsSaveRequest(payload);
            break;
        case 12:
            decodePasswordPolicy(payload);
            break;
        case 13:
            decodeUserAdminResult(payload);
            break;
        case 14:
            FileMessages::decodeEntries(payload);
            break;
        case 15:
            FileMessages::decodePutRequest(payload);
            break;
        case 16:
            FileMessages::decodeFunctionCall(payload);
            break;
        case 17:
            FileMessages::decodeFunctionResult(payload);
            break;
        case 18:
            FileMessages::decodeTableExportRequest(payload);
            break;
        default:
            FileMessages::decodeTableImportRequest(payload);
            break;
        }
    } catch (const DataError&) {
    }
    return 0;
}
