/*
 * Connects a run to the simulated programmer and drives it. The device manager is built over a HID
 * socket backend on the simulator's port, with an empty serial port list and the given clock.
 * Status fields are cut out of the simulator's "status" reply, and a learned wave is sent as one
 * "learn" command line. Library protocols are encoded into durations through the engine's decoder.
 */
#include "SimDriving.h"

#include "app/AppContext.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidSocketBackend.h"
#include "engine/EncodeFormatWave.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ir::main::test {

void InstallSimProgrammer(app::AppContext& context, device::testing::SimProcess& sim,
                          device::LinkClock* clock) {
    device::HidLinkParts parts;
    parts.hid = std::make_unique<device::HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.clock = clock;
    context.installDeviceManager(std::make_unique<device::DeviceManager>(std::move(parts)));
}

std::string SimField(device::testing::SimProcess& sim, const std::string& name) {
    const std::string status = sim.Command("status");
    // The leading space keeps a name from matching the tail of a longer field name. For "ok a=1
    // b=2" and name "b", start lands on "2", and the value runs to the next space or the end.
    const auto at = status.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 2;
    return status.substr(start, status.find(' ', start) - start);
}

void SendLearnedWave(device::testing::SimProcess& sim, std::int32_t carrierHz, const engine::Int32List& us) {
    std::string line = "learn " + std::to_string(carrierHz);
    for (std::int32_t d : us)
        line += " " + std::to_string(std::abs(d));
    // The simulator's reply must begin with "ok".
    ASSERT_EQ(sim.Command(line).rfind("ok", 0), 0u);
}

engine::Int32List EncodedWave(engine::EngineState& engine, const char* protocolId,
                              const engine::Int32List& values) {
    const std::int32_t index = engine::FindProtocolIn(engine.ProtocolLib, protocolId);
    if (index < 0) {
        ADD_FAILURE() << "no protocol " << protocolId;
        return {};
    }
    // Each call starts from toggle 0, so repeated calls encode the same transmission.
    std::int32_t toggle = 0;
    return engine::EncodeFormatWave(engine.IRDecoder, toggle,
                                    *engine.ProtocolLib[static_cast<std::size_t>(index)].format, values);
}

} // namespace ir::main::test
