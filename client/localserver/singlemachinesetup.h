#pragma once
#include "privateclusteroptions.h"
#include "userruntimefolder.h"

#include <string>

// Where the single-machine default keeps its database and where its in-process server listens: a socket of
// the user's own, so that two users of one machine each run their program and reach only their own server.
struct SingleMachineSetup {
    PrivateClusterOptions cluster = PrivateClusterOptions::defaults();
    std::string database = "zared4";
    std::string serverSocket = UserRuntimeFolder::ServerSocket();
};
