#pragma once

#include <stdexcept>
#include <string>

// The server received the request and answered it with an error; the message is the server's text. The
// connection stays usable.
class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const std::string& message) : std::runtime_error(message) {}
};
