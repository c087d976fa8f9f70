#pragma once

#include <stdexcept>
#include <string>

// A failure of the transport itself (not of the request's work, see RemoteError). The message is Vietnamese
// and fit to show to the user; the kind lets callers react (retry a connect, drop a pooled connection).
class WireError : public std::runtime_error {
public:
    enum class Kind {
        ConnectFailed, // no TCP connection: refused, unreachable, unknown host
        WrongKey,      // the TLS handshake failed: the peer does not hold the same pass phrase
        Refused,       // the server took the TCP connection but ended or let run out the handshake (busy)
        Timeout,       // connect, handshake or reply took longer than allowed
        Disconnected,  // the peer closed or the connection broke
        Protocol,      // malformed frame or TLS record
        TooLarge,      // a frame over the size cap
        ListenFailed,  // the server could not open its port
    };

    WireError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};
