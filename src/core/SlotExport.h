#pragma once
// A slot's codes as a key list, for device files, project texts, uploads and rearranging.

#include "core/CodeKey.h"
#include "core/Project.h"

#include <cstdint>

namespace ir::core {

// Keys replaced by the slot's codes in key order: a protocol key with its source as name and its
// parameters sign-extended, or a raw-wave key (library index -1) for a key without a protocol
// whose wave has at least one duration. Each key's KeyIndex is the model key's default KeyID read
// as unsigned 16-bit (65535 = none). With Filter, hidden keys and macro keys are left out.
void ExportSlotKeys(const Project& info, std::int64_t slot, CodeKeys& keys, bool filter);
// The same over keys 0 .. 39 (the macro slot), each with its own index as KeyIndex.
void ExportSlotKeys40(const Project& info, std::int64_t slot, CodeKeys& keys);

} // namespace ir::core
