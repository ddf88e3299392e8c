#pragma once
// A search panel's surroundings for tests: the program's protocol library and language files,
// a hand-made factory database, and the simulated programmer behind the device manager and its
// bridge.

#include "FakePrompts.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"
#include "library/forms/SearchPanelContext.h"
#include "library/models/SearchCandidate.h"
#include "sim_support/SimProcess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ir::library::testing {

class SearchRig {
  public:
    // Ten code sets 400 .. 409: POWER (key id 0) NEC i/0/i+16, OK (24) NEC i%2/0/5.
    SearchRig();
    ~SearchRig();

    // The simulated HID programmer of that product index; false when it did not come up.
    bool startDevice(std::int32_t index = 3);
    std::string status(const std::string& field);
    std::vector<std::uint8_t> lastPacket();
    std::int64_t packetCount();

    forms::SearchPanelContext context();
    SearchCandidates candidates() const;

    core::CoreState core;
    core::MessageReporter reporter;
    engine::ProtocolList library;
    engine::FormatDecoder decoder;
    core::FactoryDb factory;
    core::KeyNameStore names;
    std::int32_t necIndex = -1;
    std::uint8_t deviceType = 0; // of the model loaded now, as the searches read it
    fakes::FakePrompts prompts;  // the panels' messages

    device::SteadyLinkClock clock{0.25};
    device::testing::SimProcess sim;
    std::unique_ptr<device::DeviceManager> link;
    std::unique_ptr<device::DeviceLinkBridge> bridge;
};

} // namespace ir::library::testing
