#pragma once
// Questions about the current project's model keys and slots. Every index is checked: a slot
// outside 0 .. 9 or a key beyond the lists gives the "nothing" answer of each function.

#include "core/Project.h"

#include <cstdint>
#include <string>

namespace ir::core {

// The KeyID key K sends in the slot. Under the slot's active map (KeyIdMap below 8) a key with a
// map entry is remapped: Mapped gives that KeyID (0 .. 65534), not Mapped gives -1. Any other key:
// Mapped gives -1, not Mapped the default KeyID read as unsigned 16-bit (65535 = none).
std::int32_t GetChipKeyCode(const Project& info, std::int64_t slot, std::int64_t k, bool mapped);

// A value that names a KeyID: neither of the two "none" forms (-1, 65535) nor outside 16 bits.
inline bool IsRealKeyId(std::int64_t keyId) {
    return keyId >= 0 && keyId < kNoKeyIdUnsigned;
}

// The first model key whose default KeyID is KeyId; -1 when none. Keys without a KeyID are never
// found, so a list of keys without KeyIDs cannot all land on one model key.
std::int32_t FindModelKey(const Project& info, std::int64_t keyId);
std::string GetModelKeyName(const Project& info, std::int64_t k);

// Shown keys among 0 .. Last whose learnable flag equals Learnable.
std::int32_t CountShownKeys(const Project& info, std::int64_t last, bool learnable);
// Keys with a protocol, or else a raw wave of at least one duration, over the model's slots.
std::int32_t CountAssignedKeys(const Project& info);
// Keys of the slot with a protocol plus its raw waves of at least one duration (a key holding
// both counts twice).
std::int32_t CountSlotKeys(const Project& info, std::int64_t slot);
// The key has a protocol, or a raw wave of at least two durations, in the slot.
bool IsKeyAssigned(const Project& info, std::int64_t slot, std::int64_t k);

// Index into the block-mode bytes for tab A: min(A, 3), plus 2 when the model has fewer than 8
// slots. Models with fewer than 8 slots have at most 3 tabs, so this can reach 4; callers bound
// it against the bytes they hold.
std::int32_t SlotColumnIndex(const Project& info, std::int64_t a);

} // namespace ir::core
