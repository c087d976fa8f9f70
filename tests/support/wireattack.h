#pragma once
// Peers that try to starve a wire server. WireAttack: silent TCP sockets from several loopback addresses and
// key holders that send half a frame and stop. Kept at full strength until stop(): whatever the server closes
// (its time-outs) is opened again at once, so that on however slow a machine a client served meanwhile was
// served while all of it lasted. Used by the starvation test and the wire bench. StalledReader: a logged-on
// user who asks for a large result and reads none of it; used by the stalled readers' test and the server
// bench.
#include "frame.h"
#include "servermessages.h"
#include "tlschannel.h"
#include "tlscontext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class WireAttack {
public:
    static constexpr int kSilent = 200; // from 13 addresses, 16 each
    static constexpr int kHalfFrames = 16;

    // Opens every peer against 127.0.0.1:`port` (a server keyed by `passPhrase`); raises when one cannot be.
    WireAttack(std::uint16_t port, const std::string& passPhrase);
    ~WireAttack();
    WireAttack(const WireAttack&) = delete;
    WireAttack& operator=(const WireAttack&) = delete;

    // Ends the renewing; how many peers were renewed.
    int stop();

private:
    std::unique_ptr<TlsChannel> halfFrame();
    void renew();

    std::uint16_t port_;
    TlsContext client_;
    std::string frame_;
    std::vector<int> silent_;
    std::vector<std::unique_ptr<TlsChannel>> halves_;
    std::atomic<bool> stopping_{false};
    int renewed_ = 0;
    std::thread keeper_;
};

class StalledReader {
public:
    // Logs on to the application server at 127.0.0.1:`port` as `user` of `unit`; raises when it cannot.
    StalledReader(std::uint16_t port, const std::string& passPhrase, const std::string& unit,
                  const std::string& user, const std::string& password);

    // Asks for the rows of `statement` and reads nothing.
    void ask(const ServerMessages::Statement& statement);
    // Reads the reply's first frame: "" when rows came, else the server's refusal.
    std::string firstFrame();
    // Reads the rest of the reply (after firstFrame()): its row count; raises when it broke off.
    std::size_t rows();

private:
    std::unique_ptr<TlsChannel> channel_;
    Frame first_;
};
