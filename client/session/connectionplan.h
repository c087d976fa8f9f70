#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Which application server the client tries, on which port, how often, and where it goes when that fails:
// the LAN server of the client settings on 6262 (no second try); otherwise, when the log-on names an internet
// server, a random one of the installation's internet servers on a random port 6161-6165, then once the other
// server on another port; otherwise the in-process server on the user's own socket (single machine). Plain
// logic, so the choice can be tested without a network.
class ConnectionPlan {
public:
    enum class Kind { Lan, Internet, SingleMachine };

    struct Attempt {
        std::string host;
        std::uint16_t port = 0;
        int tries = 1; // connection attempts on this host, the first included
        friend bool operator==(const Attempt&, const Attempt&) = default;
    };

    struct Inputs {
        bool runInLan = false;
        std::string lanHost;
        int lanPort = 6262;
        std::vector<std::string> internetServers; // installation setting; may be empty
        std::string requestedAddress;             // what the log-on passes
        std::string localSocket = {};             // the in-process server's socket file
    };

    // Draws for the random choices; RandomInt64 in the program, fixed sequences in tests.
    using Draw = std::function<std::int64_t()>;

    static constexpr std::uint16_t kFirstInternetPort = 6161;
    static constexpr int kInternetPortCount = 5;
    static constexpr int kLocalTries = 5;
    // A log-on that names this address asks for the single-machine default.
    static constexpr const char* kLocalHost = "127.0.0.1";

    static ConnectionPlan Make(const Inputs& inputs, const Draw& draw);

    Kind kind = Kind::SingleMachine;
    Attempt first;
    std::optional<Attempt> second; // tried once when the first fails

    // An entry of `entries` drawn at random; with `first` false one that differs from `current` (trimmed),
    // or the drawn entry when every entry equals it, so equal entries never make the choice loop.
    // Empty when there are no entries.
    static std::string PickEntry(const std::vector<std::string>& entries, bool first,
                                 const std::string& current, const Draw& draw);
    // 6161 plus a random offset 0-4; with `first` false a port that differs from `current`.
    static std::uint16_t PickPort(bool first, int current, const Draw& draw);
    // The entries of a comma-separated setting, trimmed, empty ones dropped.
    static std::vector<std::string> SplitList(const std::string& commaSeparated);

    // The update bases of the installation setting (a comma list). A bare host, or host:port, stands for
    // "http://host:82/UPDATE/"; a full http or https address is used as it is, ending in "/".
    static std::vector<std::string> UpdateBases(const std::string& setting);
    static constexpr const char* kUpdatePort = "82";
    static constexpr const char* kUpdatePath = "/UPDATE/";
};
