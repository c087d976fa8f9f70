#pragma once
#include <chrono>
#include <cstddef>
#include <string>

class InstallationSettings;

// What keeps one user or one address from starving the others, as the service's server.conf may set it
// (zared4-server(8)). The defaults are above what an office of 30 machines behind one address needs.
struct ServingLimits {
    static constexpr const char* kStreamsPerSession = "server.streams.session";
    static constexpr const char* kStreamsPerUser = "server.streams.user";
    static constexpr const char* kReplyStall = "server.reply.stall";             // seconds
    static constexpr const char* kSessionless = "server.connection.sessionless"; // seconds
    static constexpr const char* kConnectionsPerAddress = "server.connections.address";

    // Requests running or not yet taken whole by their client (StreamQuota): a client opens five connections
    // at most, one request on each.
    std::size_t streamsPerSession = 5;
    std::size_t streamsPerUser = 8;
    // A reply the client takes nothing of for this long is cut with its connection.
    std::chrono::seconds replyStall{30};
    // A connection without a session is closed after this long.
    std::chrono::seconds sessionless{30};
    // Connections from one address at once: thirty machines, five connections and a cancel each, fit.
    std::size_t connectionsPerAddress = 256;
    // Where replies their readers have not taken wait (the system's temporary folder when empty).
    std::string spoolFolder;

    // The defaults above, with what `settings` sets; a value that is not a positive whole number raises
    // std::runtime_error naming the key.
    static ServingLimits read(const InstallationSettings& settings);
    // Raises this process's limit of open files to the most it may have: each connection is one.
    static void raiseOpenFileLimit();
};
