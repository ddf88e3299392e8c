#pragma once
// Command line of irsim.

#include "SimIdentity.h"

#include <string>
#include <vector>

namespace ir::sim {

struct SimOptions {
    std::int32_t kind = 100; // 100: 38400 baud, 101: 19200 baud
    std::string portFile;    // gets the slave path (again after every plug)
    std::string linkPath;    // a symbolic link to the slave that survives unplug and plug
    std::string memoryFile;  // the remote's memory
    std::string controlPath; // unix socket of the control channel
    double timeScale = 1.0;  // real ms per device ms
    std::int64_t byteUs = 0; // device us between reply bytes; 0 = a reply goes out at once
    bool anyBaud = false;    // answer whatever rate the program set
    SimIdentity identity;
};

inline constexpr const char* kSimUsage =
    "usage: irsim [--kind 100|101] [--port-file FILE] [--link PATH] [--memory FILE]\n"
    "             [--control SOCKET] [--time-scale X] [--byte-us N] [--any-baud]\n"
    "             [--device-number N] [--chip HEX8]\n";

// False with a message on a bad command line.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

} // namespace ir::sim
