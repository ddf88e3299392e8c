/*
 * Decides which serial ports the device manager may probe. Names come from the config file and the
 * IR_SERIAL_PORTS environment variable, split and trimmed. They are then merged with the system's
 * USB adapters, configured names first and each name once. The returned lister re-reads the
 * system's port list on every call.
 */
#include "main/models/SerialProbePorts.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ir::main {

namespace {

// Skips empty names and repeats; a repeat keeps its first position.
void addOnce(std::vector<std::string>& ports, std::string name) {
    if (!name.empty() && std::find(ports.begin(), ports.end(), name) == ports.end())
        ports.push_back(std::move(name));
}

// Splits on ':' or ','; only spaces are trimmed. For example " /dev/ttyS1 , /dev/pts/3:" gives
// /dev/ttyS1 and /dev/pts/3, and the empty piece after the trailing ':' is dropped.
void addList(std::vector<std::string>& ports, std::string_view text) {
    while (!text.empty()) {
        const auto cut = text.find_first_of(":,");
        std::string_view name = text.substr(0, cut);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        addOnce(ports, std::string(name));
        // With no separator left the rest was the last name, so the loop ends.
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    }
}

} // namespace

std::vector<std::string> probeablePorts(const std::vector<std::string>& configured,
                                        const std::vector<SystemSerialPort>& system) {
    std::vector<std::string> ports;
    for (const auto& name : configured)
        addOnce(ports, name);
    for (const auto& port : system)
        if (port.usbAdapter) addOnce(ports, port.path);
    return ports;
}

std::vector<std::string> configuredSerialPorts(const base::IniFile& config) {
    std::vector<std::string> ports;
    addList(ports, config.readString("Config", "SerialPorts", ""));
    // Environment names come after the config ones; names already listed are skipped.
    if (const char* env = std::getenv("IR_SERIAL_PORTS")) addList(ports, env);
    return ports;
}

device::SerialPortLister probeablePortLister(std::vector<std::string> configured) {
    // The configured names are captured by value, while the system ports are read again at each
    // call.
    return [configured = std::move(configured)] {
        std::vector<SystemSerialPort> system;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            system.push_back({info.systemLocation().toStdString(), info.hasVendorIdentifier()});
        return probeablePorts(configured, system);
    };
}

} // namespace ir::main
