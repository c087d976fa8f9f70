/*
 * Turns settings into a connection plan. Make prefers the LAN, then the single machine, then the
 * internet, and fills in one or two attempts, taking hosts from PickEntry and ports from PickPort.
 * The random source is passed in as a callable, so a fixed sequence of draws gives a fixed plan.
 * The two list readers split comma-separated settings and drop blank entries.
 */
#include "connectionplan.h"

#include "asciitext.h"
#include "dailylog.h"

#include <sstream>

namespace {

// |draw| mod n without overflow for the most negative draw.
std::size_t drawIndex(const ConnectionPlan::Draw& draw, std::size_t n) {
    const std::int64_t v = draw();
    // Unsigned subtraction gives the magnitude even of the smallest int64, whose signed negation
    // would overflow. A draw of -7 with n 5 gives 7 % 5 = 2; n must not be 0.
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return static_cast<std::size_t>(magnitude % n);
}

} // namespace

std::vector<std::string> ConnectionPlan::SplitList(const std::string& commaSeparated) {
    std::vector<std::string> entries;
    std::istringstream in(commaSeparated);
    std::string entry;
    while (std::getline(in, entry, ','))
        if (auto trimmed = trimBlanks(entry); !trimmed.empty())
            entries.push_back(trimmed);
    return entries;
}

std::string ConnectionPlan::PickEntry(const std::vector<std::string>& entries, bool first,
                                      const std::string& current, const Draw& draw) {
    if (entries.empty())
        return {};
    if (!first) {
        std::vector<std::string> others;
        for (const auto& e : entries)
            if (trimBlanks(e) != trimBlanks(current))
                others.push_back(e);
        if (!others.empty())
            return others[drawIndex(draw, others.size())];
    }
    return entries[drawIndex(draw, entries.size())];
}

std::uint16_t ConnectionPlan::PickPort(bool first, int current, const Draw& draw) {
    std::vector<std::uint16_t> ports;
    // Listing the candidates first needs a single draw: with current 6163 the list is 6161, 6162,
    // 6164, 6165, and a draw of 6 gives index 2, port 6164.
    for (int offset = 0; offset < kInternetPortCount; ++offset) {
        const auto port = static_cast<std::uint16_t>(kFirstInternetPort + offset);
        if (first || port != current)
            ports.push_back(port);
    }
    return ports[drawIndex(draw, ports.size())];
}

ConnectionPlan ConnectionPlan::Make(const Inputs& inputs, const Draw& draw) {
    ConnectionPlan plan;
    const std::string requested = trimBlanks(inputs.requestedAddress);
    const bool internetAvailable = !inputs.internetServers.empty();
    auto internetAttempt = [&](bool first, const Attempt& previous) {
        Attempt a;
        a.host = trimBlanks(PickEntry(inputs.internetServers, first, previous.host, draw));
        a.port = PickPort(first, previous.port, draw);
        return a;
    };

    if (inputs.runInLan) {
        plan.kind = Kind::Lan;
        plan.first = {trimBlanks(inputs.lanHost), static_cast<std::uint16_t>(inputs.lanPort), 1};
        return plan;
    }
    // The requested address is only compared, never used as a host: an internet plan draws its
    // hosts from the configured servers.
    if (requested.empty() || requested == kLocalHost || !internetAvailable) {
        plan.kind = Kind::SingleMachine;
        plan.first = {inputs.localSocket, 0, kLocalTries};
        // Nothing on the internet has been tried yet, so the fallback may draw from every server
        // and port.
        if (internetAvailable)
            plan.second = internetAttempt(true, {});
        return plan;
    }
    plan.kind = Kind::Internet;
    plan.first = internetAttempt(true, {});
    // With a single configured server this attempt goes to the same host again, but on another
    // port.
    plan.second = internetAttempt(false, plan.first);
    return plan;
}

std::vector<std::string> ConnectionPlan::UpdateBases(const std::string& setting) {
    std::vector<std::string> bases;
    std::istringstream in(setting);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        entry = trimBlanks(entry);
        if (entry.empty())
            continue;
        std::string base;
        if (const auto scheme = entry.find("://"); scheme != std::string::npos) {
            const std::string name = lowerAscii(entry.substr(0, scheme));
            if (name != "http" && name != "https") {
                WriteLog("Bỏ qua địa chỉ cập nhật không phải http: " + entry);
                continue;
            }
            base = entry;
        } else if (entry.find('/') != std::string::npos) {
            base = "http://" + entry;
        } else {
            const bool hasPort = entry.find(':') != std::string::npos;
            base = "http://" + entry + (hasPort ? "" : std::string(":") + kUpdatePort) + kUpdatePath;
        }
        if (base.back() != '/')
            base += '/';
        bases.push_back(base);
    }
    return bases;
}
