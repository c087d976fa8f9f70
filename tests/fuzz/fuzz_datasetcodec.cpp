// Data sets, parameter lists and resolver deltas as a peer may send them: anything either decodes or raises
// DataError, and what decodes encodes back to bytes that decode to the same thing.
#include "bytewriter.h"
#include "dataerror.h"
#include "datasetcodec.h"

#include <cstdlib>

namespace {

std::span<const std::uint8_t> spanOf(const Bytes& bytes) {
    return {bytes.data(), bytes.size()};
}

void same(const Bytes& a, const Bytes& b) {
    if (a != b)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: {
            auto set = DataSetCodec::decode(input);
            const Bytes once = DataSetCodec::encode(set.fields, set.rows);
            auto again = DataSetCodec::decode(spanOf(once));
            same(once, DataSetCodec::encode(again.fields, again.rows));
            break;
        }
        case 1: {
            const Bytes once = DataSetCodec::encodeParams(DataSetCodec::decodeParams(input));
            same(once, DataSetCodec::encodeParams(DataSetCodec::decodeParams(spanOf(once))));
            break;
        }
        default: {
            const Bytes once = DataSetCodec::encodeDelta(DataSetCodec::decodeDelta(input));
            same(once, DataSetCodec::encodeDelta(DataSetCodec::decodeDelta(spanOf(once))));
            break;
        }
        }
    } catch (const DataError&) {
    }
    return 0;
}
