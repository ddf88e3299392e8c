#pragma once
// Loading a remote-control model in two steps: prepare reads and checks everything (model record,
// hot-spot map) without touching the run, commit puts it in place. A load that fails part way
// therefore leaves the previous model fully loaded.

#include "core/HotSpotMap.h"
#include "core/ModelRecord.h"
#include "core/Project.h"
#include "main/models/ModelLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::app {
class AppContext;
}

namespace ir::main {

struct PreparedModel {
    std::int64_t requestedId = 0; // what config.ini remembers
    core::ModelRecord record;
    core::Project project; // the model part filled, every slot cleared
    std::vector<core::HotSpotRegion> regions;
    PanelLayout panels;
    std::optional<LearnConstants> learn;
    std::uint8_t workModeDevices = 0;
};

enum class ModelLoadError : std::uint8_t { None, NotFound, Unusable, DamagedMap };

struct ModelLoadResult {
    ModelLoadError error = ModelLoadError::None;
    std::string message; // names the file and what is wrong with it
    std::optional<PreparedModel> model;
};

// The record of modelId in the family (with fallback the family's first), checked against the
// run's current project and its hot-spot map in the program folder. A damaged map refuses the
// model, or with withoutDamagedMap (no model loaded before it) gives it without regions; either
// way error is DamagedMap and message says so in the program's language.
ModelLoadResult prepareModelLoad(app::AppContext& context, std::int64_t modelId, bool fallback,
                                 std::uint8_t family, bool withoutDamagedMap = false);

// Puts the prepared model in place: the project, the learning-block constants the image builder
// reads, the key-name aliases, and the config.ini keys of the model's family.
void commitModelLoad(app::AppContext& context, const PreparedModel& model);

} // namespace ir::main
