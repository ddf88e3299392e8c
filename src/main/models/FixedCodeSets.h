#pragma once
// A model's fixed code sets: default key sets stored with the model record as device text
// (groups "GD" + number), placed on slot 0.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <string_view>
#include <vector>

namespace ir::core {
class ModelStore;
}

namespace ir::main {

// Which model keys a fixed set may fill: 0 keys that are not learnable, 1 learnable keys,
// anything else all keys.
inline constexpr std::int32_t kFixedSetCodeKeys = 0;
inline constexpr std::int32_t kFixedSetLearnableKeys = 1;

// Set `set` of the model's default key sets; empty when the model or the set is missing.
core::CodeKeys readModelDefaultKeys(const core::ModelStore& models, std::int64_t modelId, std::int64_t set,
                                    const engine::ProtocolList& library);
// Which of the sets 0 .. count - 1 the model's data fills (a model's tables of another kind fill
// none): the fixed-code combo offers only these.
std::vector<bool> heldFixedSets(const core::ModelStore& models, std::int64_t modelId, std::size_t count,
                                const engine::ProtocolList& library);
// Slot 0's keys that pass the filter lose their codes, then each listed key goes on the first
// model key with its KeyID when that key passes the filter. Nothing for an empty list.
void applyModelDefaultKeys(core::Project& project, const core::CodeKeys& keys, std::int32_t filter,
                           const engine::ProtocolList& library);
// Whether slot 0 holds exactly the set `keys` on the model keys that are not learnable (same
// protocol, same true parameters). False for an empty set; true for a slot 0 without keys.
bool isCodePageDefault(const core::Project& project, const core::CodeKeys& keys,
                       const engine::ProtocolList& library);
// The set on slot 0, with its combo text as the code number (state: fixed set).
void loadFixedCodeSet(core::Project& project, const core::CodeKeys& keys, std::int32_t filter,
                      std::string_view itemText, const engine::ProtocolList& library);

} // namespace ir::main
