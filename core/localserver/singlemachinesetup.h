#pragma once
#include "privateclusteroptions.h"

#include <cstdint>
#include <string>

// Where the single-machine default keeps its database and where its in-process server listens.
struct SingleMachineSetup {
    PrivateClusterOptions cluster = PrivateClusterOptions::defaults();
    std::string database = "zared4";
    std::uint16_t serverPort = 6161;
};
