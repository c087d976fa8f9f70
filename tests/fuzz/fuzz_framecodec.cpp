// The frame reader as the server runs it: a header, then the body it announces, under the cap of a peer
// that has not logged on yet or of one that has. Anything either decodes or raises WireError, and a decoded
// frame survives encoding.
#include "framecodec.h"
#include "wireerror.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + FrameCodec::kHeaderSize)
        return 0;
    static const FrameCodec codec;
    const std::size_t limit = data[0] & 1 ? std::size_t{16 * 1024} : codec.maxFrameSize();
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const auto header = codec.decodeHeader(bytes.substr(0, FrameCodec::kHeaderSize), limit);
        const std::string body(bytes.substr(FrameCodec::kHeaderSize, header.bodySize()));
        const Frame frame = codec.decodeBody(header, body, limit);
        const Frame again = codec.decode(codec.encode(frame));
        if (again.payload != frame.payload || again.op != frame.op || again.flags != frame.flags ||
            again.requestId != frame.requestId)
            std::abort();
    } catch (const WireError&) {
    }
    return 0;
}
