#pragma once
// Which serial ports the device manager may probe. The probe writes identify frames, so it only
// goes to USB serial adapters (where a programmer can sit) and to the ports the user named in
// config.ini [Config] SerialPorts or IR_SERIAL_PORTS (a simulator's pty), never to every port of
// the machine (modems, consoles, on-board UARTs).

#include "base/IniFile.h"
#include "device/link/SerialPortList.h"

#include <string>
#include <vector>

namespace ir::main {

struct SystemSerialPort {
    std::string path;        // "/dev/ttyUSB0"
    bool usbAdapter = false; // the system reports a USB vendor id for it
};

// Configured ports first, in order, then the USB adapters; each once.
std::vector<std::string> probeablePorts(const std::vector<std::string>& configured,
                                        const std::vector<SystemSerialPort>& system);

// [Config] SerialPorts and IR_SERIAL_PORTS, names separated by ':' or ','.
std::vector<std::string> configuredSerialPorts(const base::IniFile& config);

// The lister handed to the device manager: probeablePorts over the ports the system lists now.
device::SerialPortLister probeablePortLister(std::vector<std::string> configured);

} // namespace ir::main
