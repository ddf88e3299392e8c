#pragma once
// The builder's checks of the models it wrote. Each answers an empty text when all is well, else
// the first fault found.

#include "ModelBuilder.h"
#include "ModelSource.h"
#include "core/ModelRecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ir::mkdata {

// Whether the program can work with the record's key table:
// - 1 to 5 pages; at most 113 used entries (a KeyID map holds 113 keys);
// - key ids 1 .. 112 and unique (the memory image numbers keys 1 to 112);
// - the learnable keys have learning blocks the way the program lays them out when it loads the
//   model: every entry learnable: key ids 48 .. 65 (blocks id - 48 of 18); 4 or more slots:
//   blocks 0 .. 7 of the page, each used once; macro keys or a learnable special key on one
//   page: key ids 57 .. 64. A one-page model with other learnable keys has no layout of its own.
// - a macro model has one page, at least 40 used entries (its macro steps are keys 0 .. 39 of the
//   macro slot) and its learnable keys are exactly its macro keys, with key ids 57 .. 64;
// - with four slots no fixed key follows a learnable one (the picture ticks would change layer).
std::string CheckLearningLayout(const core::ModelRecord& rec);

// Reads <appDir>/data/model.RMF and the hot-spot maps back through the program's readers and
// compares them with what was built: every record equal, every model found in the device families
// its device type and model type give, the pictures decodable at their layout size, the tables or
// key sets in place, the maps equal to the layouts.
std::string CheckWrittenModels(const std::filesystem::path& appDir, const std::vector<ModelDesign>& designs,
                               const std::vector<BuiltModel>& built);

} // namespace ir::mkdata
