#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

// The slots of connections that have not finished their TLS handshake, one budget shared fairly between peer
// addresses. While a slot is free anyone takes it. When none is, a newcomer from an address that holds fewer
// slots than the address holding most takes that address's oldest slot, whose connection the caller then
// closes; a newcomer from an address already holding as many as any other is refused. So no set of addresses
// can keep another out: a fresh address always gets in, at the cost of the heaviest one.
// Not thread-safe: the server's lock guards it.
class HandshakeBudget {
public:
    struct Admission {
        bool admitted = false;
        std::optional<std::uint64_t> evicted; // the connection whose slot the newcomer took
    };

    explicit HandshakeBudget(std::size_t slots) : slots_(slots) {}

    Admission admit(std::uint64_t connection, const std::string& host);
    // The connection finished its handshake or closed; an unknown (evicted) one is ignored.
    void release(std::uint64_t connection);
    std::size_t pending() const { return hostOf_.size(); }

private:
    std::size_t slots_;
    std::map<std::string, std::deque<std::uint64_t>> byHost_; // each host's connections, oldest first
    std::map<std::uint64_t, std::string> hostOf_;
};
