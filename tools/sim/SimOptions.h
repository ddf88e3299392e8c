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
    // A HID programmer instead of a serial one: its product index (0..12), -1 = serial.
    std::int32_t hidIndex = -1;
    std::string hidSocket;          // the HID socket; without it, --link is the socket itself
    bool uhid = false;              // also appear as a kernel uhid device
    std::int32_t reportLength = 65; // HID report length, report id included
    SimIdentity identity;
    bool help = false; // --help: print the usage and end
};

inline constexpr const char* kSimUsage =
    "usage: irsim [--help] [--kind 100|101] [--port-file FILE] [--link PATH] [--memory FILE]\n"
    "             [--control SOCKET] [--time-scale X] [--byte-us N] [--any-baud]\n"
    "             [--device-number N] [--chip HEX8] [--model HEX4]\n"
    "       irsim --hid 0..12 [--hid-socket SOCKET | --link SOCKET] [--uhid] [--report-length N] ...\n"
    "--model HEX4: the remote is of this model (a model id, e.g. 0402), as a real remote is from\n"
    "             the factory: the id and its complement are put in its memory at start\n"
    "control lines (answer: one line, \"ok ...\" or \"error ...\"):\n"
    "  drop N | corrupt N [POS] | delay MS [N] | clear faults for the replies that follow\n"
    "  random DROP% CORRUPT% [SEED]                  drop or corrupt a share of all later replies\n"
    "  unplug | plug                                 take the port (or HID device) away / bring it back\n"
    "  learn CARRIER_HZ D1 D2 ...                    a signal in us while learning\n"
    "  ack                                           (HID) an AA F0 00 report, as a device ends learning\n"
    "  packet | peek ADDR COUNT | poke ADDR HEX      last key packet, memory\n"
    "  status | quit\n"
    "send one with: irsimctl SOCKET LINE...   (examples in tools/sim/README.md)\n";

// False with a message on a bad command line.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

} // namespace ir::sim
