#pragma once
#include <QString>

// The LAN server file "server.txt" beside the program: a line "SERVERIP:" followed by the server's address.
// Every line that contains the key gives an address (its text from the tenth character on, as the key is
// expected at the start of the line); the last one wins.
class ServerFile {
public:
    static constexpr const char* kFileName = "server.txt";
    static constexpr int kLanPort = 6262;

    // Reads `path`; a missing file is no error.
    static ServerFile Read(const QString& path);

    bool Exists() const { return exists_; }
    // The address as written, untrimmed (empty when no line names one).
    const QString& Address() const { return address_; }
    // The file exists but names no address: the user must fetch it again from the server.
    bool IsUnusable() const;

private:
    bool exists_ = false;
    QString address_;
};
