#pragma once
// What a search panel is given when the code chooser makes it: the data the search reads, the
// device link's bridge, the core state (texts, program folder, device type), the message reporter,
// the shared decoder and the prompts its messages go to.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "engine/FormatDecoder.h"
#include "library/models/SearchData.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

struct SearchPanelContext {
    SearchData data;
    device::DeviceLinkBridge& bridge;
    const core::CoreState& core;
    const core::MessageReporter& reporter;
    engine::FormatDecoder& decoder;
    // The device type of the model loaded now (0 = the USB programmer family); read at each use,
    // since a docked search outlives a model change. Empty: 0.
    std::function<std::uint8_t()> deviceType;
    // Where messages go: the chooser's prompts.
    core::forms::UserPrompts& prompts;
};

// The run's context with this bridge and these prompts.
SearchPanelContext appSearchContext(app::AppContext& context, device::DeviceLinkBridge& bridge,
                                    core::forms::UserPrompts& prompts);

} // namespace ir::library::forms
