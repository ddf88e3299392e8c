#pragma once
// The model part of the current project, taken from a model record: key table, tabs, slots,
// learnable keys and model tables. The main window's model load calls this, then loads the
// KeyID maps and the key-name aliases of the model.

#include "core/ModelRecord.h"
#include "core/Project.h"

namespace ir::core {

inline constexpr std::size_t kMaxKeysPerGrid = 56; // split models show half their keys, at most this
inline constexpr const char* kLearnSlotName = "LEARN";

// Fills the model part from Rec and ends with ClearAllSlots: every used key entry (key id not
// 0xFF) becomes a row of Keys, each of the model's slots gets one code per row, unused slots get
// none, and no slot has an active KeyID map. False, with Info unchanged, for a record with more
// pages than the slot arrays hold (5).
bool FillModelPart(Project& info, const ModelRecord& rec);

} // namespace ir::core
