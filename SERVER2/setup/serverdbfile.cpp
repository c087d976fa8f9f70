/*
 * Takes the host from the last SERVERIP: line and the port from the final line of the text; read()
 * loads the file and leaves the rest to parse().
 */
#include "serverdbfile.h"

#include "asciitext.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

ServerDbFile ServerDbFile::parse(const std::string& text) {
    ServerDbFile file;
    std::istringstream in(text);
    std::string line;
    std::string portText;
    bool anyLine = false;
    while (std::getline(in, line)) {
        anyLine = true;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        portText.clear();
        if (line.find("SERVERIP:") != std::string::npos) file.databaseHost = trimBlanks(line.size() > 9 ? line.substr(9) : "");
        // 11 is the length of "SERVERPORT:", so "SERVERPORT: 7000" gives "7000".
        if (line.find("SERVERPORT:") != std::string::npos) portText = trimBlanks(line.size() > 11 ? line.substr(11) : "");
        if (portText.empty()) portText = "6161";
    }
    // A text without any line keeps the default port, while a single blank line gives 6161.
    if (anyLine) {
        std::size_t used = 0;
        int port = std::stoi(portText, &used);
        // stoi stops at the first character that is no digit: "80a" gives 80 with used at 2 of 3,
        // and is refused.
        if (used != portText.size() || port <= 0 || port > 65535)
            throw std::invalid_argument("'" + portText + "' không phải là số cổng hợp lệ");
        file.listenPort = port;
    }
    return file;
}

ServerDbFile ServerDbFile::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}
