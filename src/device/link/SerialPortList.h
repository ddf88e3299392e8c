#pragma once
// The serial ports a scan probes, in order: the configured extra ports first (a simulator's
// pseudo-terminal or a port the system does not list), then the ports the system lists, each once.
// IR_SERIAL_PORTS (names separated by ':') adds to the configured ports.

#include <functional>
#include <string>
#include <vector>

namespace ir::device {

using SerialPortLister = std::function<std::vector<std::string>()>;

std::vector<std::string> ListSerialPorts(const std::vector<std::string>& extraPorts);
SerialPortLister SystemSerialPortLister(std::vector<std::string> extraPorts);

} // namespace ir::device
