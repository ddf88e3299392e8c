#pragma once
// What the macro grid and the macro dialogs share: the macro keys of a model and where their
// steps live in a slot, the text forms of a step's protocol and parameters, and the list of a
// slot's keys that hold a protocol code.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main {

inline constexpr std::int32_t kMacroStepCount = 5;
inline constexpr std::int32_t kMacroStride = 8;
inline constexpr std::int32_t kFirstMacroKeyId = 57;

struct MacroKeyTab {
    std::string name;
    std::int32_t modelKey = 0; // index in the model's key table
    std::int32_t base = 0;     // key id - 57: the slot key of step 1
};

// One tab per model key of kind -2 among the first KeysPerGrid keys, in key order.
std::vector<MacroKeyTab> macroKeyTabs(const core::Project& project);

// Slot key of step (1 .. 5) of a macro whose base is base.
inline std::int32_t macroStepKey(std::int32_t base, std::int32_t step) {
    return base + kMacroStride * (step - 1);
}

// A typed protocol id, trimmed; four characters get "PID" in front.
std::string completeProtocolId(std::string_view text);

// A parameter cell: trimmed, one to eight hexadecimal digits, read as an unsigned 32-bit value
// and kept bit for bit; nullopt for anything else.
std::optional<std::int32_t> parseHexParam(std::string_view text);

// The key's values of its protocol's user parameters as hexadecimal of each field's width; empty
// for a key without a protocol the library holds.
std::vector<std::string> paramTexts(const core::SlotKey& key, const engine::ProtocolList& library);
// User parameters of the library entry (0 for an index it does not hold).
std::int32_t paramCountOf(const engine::ProtocolList& library, std::int32_t libIndex);

// The key holds a raw wave of at least two durations in the slot.
bool hasRawWave(const core::Project& project, std::int64_t slot, std::int64_t key);

// A hand edit of the slot: it counts as edited and the project as changed.
void markSlotEdited(core::Project& project, std::int64_t slot);

// Text cut to the capacity of a key's source text.
std::string fitSource(std::string_view text);

struct SourceKeyItem {
    std::string text;
    std::int32_t key = 0; // index in the slot
};
// The keys of the slot that hold a protocol: shown model keys by their names and, in a split
// model, the second half's keys (KeysPerGrid .. 2 x KeysPerGrid) by their source texts.
std::vector<SourceKeyItem> protocolKeysOfSlot(const core::Project& project, std::int64_t slot);

} // namespace ir::main
