#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the server knows of one client connection. The application keeps its session in `session`; only the
// one worker serving the connection at a time touches it, so it needs no lock of its own.
struct ConnectionContext {
    std::uint64_t connectionId = 0;
    std::string peerAddress;
    std::shared_ptr<void> session;
};
