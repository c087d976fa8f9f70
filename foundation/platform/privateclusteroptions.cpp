/*
 * Builds the single-machine cluster's options from the environment; both folders hang under one
 * data root, so they move together.
 */
#include "privateclusteroptions.h"

#include <cstdlib>

std::string PrivateClusterOptions::defaultDataRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/zared4";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/zared4";
}

PrivateClusterOptions PrivateClusterOptions::defaults() {
    PrivateClusterOptions o;
    const std::string root = defaultDataRoot();
    o.dataDir = root + "/pgdata";
    o.socketDir = root + "/run";
    // The struct's own default is true, so it has to be switched off here.
    o.loopback = false;
    if (const char* port = std::getenv("ZARED4_PGPORT"); port && *port)
        o.port = std::atoi(port);
    return o;
}
