/*
 * Builds the order in which ports are probed: the extra ports, then the IR_SERIAL_PORTS entries,
 * then the ports Qt lists. AddOnce drops empty names and repeats, so each name keeps its first
 * place.
 */
#include "device/link/SerialPortList.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ir::device {

namespace {

void AddOnce(std::vector<std::string>& ports, const std::string& name) {
    if (!name.empty() && std::find(ports.begin(), ports.end(), name) == ports.end()) ports.push_back(name);
}

} // namespace

std::vector<std::string> ListSerialPorts(const std::vector<std::string>& extraPorts) {
    std::vector<std::string> ports;
    for (const auto& name : extraPorts)
        AddOnce(ports, name);
    if (const char* env = std::getenv("IR_SERIAL_PORTS")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            // For example, "a::b" adds "a", skips the empty name, then adds "b". A trailing colon
            // leaves nothing to read, and the loop ends.
            const auto colon = rest.find(':');
            AddOnce(ports, std::string(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        AddOnce(ports, info.systemLocation().toStdString());
    return ports;
}

SerialPortLister SystemSerialPortLister(std::vector<std::string> extraPorts) {
    // The extra list is captured by value, and each call reads the environment and the system list
    // afresh.
    return [extra = std::move(extraPorts)] { return ListSerialPorts(extra); };
}

} // namespace ir::device
