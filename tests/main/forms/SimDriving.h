#pragma once
// What the tests do to the simulated programmer beside the window: plug it in, read its status,
// and have the remote in front of it send a wave to learn.

#include "device/link/LinkClock.h"
#include "engine/IrTypes.h"
#include "sim_support/SimProcess.h"

#include <cstdint>
#include <string>

namespace ir::app {
class AppContext;
}
namespace ir::engine {
class EngineState;
}

namespace ir::main::test {

// The context's device manager finds the simulator as its only HID programmer and no serial port;
// clock null: the real one.
void InstallSimProgrammer(app::AppContext& context, device::testing::SimProcess& sim,
                          device::LinkClock* clock = nullptr);
// One "name=value" field of the simulator's status line; empty when it has none.
std::string SimField(device::testing::SimProcess& sim, const std::string& name);
// The remote in front of the programmer sends these durations (us) on carrierHz.
void SendLearnedWave(device::testing::SimProcess& sim, std::int32_t carrierHz, const engine::Int32List& us);
// One transmission of a library protocol with these values, from the engine's library (us).
engine::Int32List EncodedWave(engine::EngineState& engine, const char* protocolId,
                              const engine::Int32List& values);

} // namespace ir::main::test
