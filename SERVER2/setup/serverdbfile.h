#pragma once
#include <string>

// serverdb.txt beside the program: the database host ("SERVERIP:") and the listening port ("SERVERPORT:")
// of a stand-alone application server. The program only reads it.
struct ServerDbFile {
    std::string databaseHost = "127.0.0.1";
    int listenPort = 6262;

    // A missing file gives the defaults. The port counts only when it stands on the file's last line (any
    // other last line resets it to 6161); a port that is not a number raises std::invalid_argument.
    static ServerDbFile read(const std::string& path);
    static ServerDbFile parse(const std::string& text);
};
