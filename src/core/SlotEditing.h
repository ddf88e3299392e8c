#pragma once
// Filling, clearing and copying the current project's slots. Every slot and key index is
// checked; an index outside the slot's lists changes nothing.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::core {

// The protocol id of the test codes.
inline constexpr std::string_view kTestProtocolId = "PID0051";
// Code-number texts of the two test fills, compared without regard to case.
inline constexpr std::string_view kTestFillText = "ZUVR";
inline constexpr std::string_view kFactoryTestText = "KXQM";
// Delay of a macro key's steps in the test fill.
inline constexpr std::int16_t kTestMacroDelayMs = 500;
// Keys of the test matrix: rows 1 .. 5 of 8 keys, named m11 .. m58.
inline constexpr std::size_t kTestMatrixKeys = 40;

// Stores one key at model key K of the slot. A key whose library index names an entry of Library
// takes that protocol, its parameters (low 32 bits) and its name; otherwise a key whose wave has
// at least two durations becomes the slot's raw wave K (the slot's wave list is first made as
// long as its keys, emptied, when it is not) and gives its name; any other key changes nothing.
void StoreKeyInSlot(Project& info, std::int64_t slot, std::int64_t k, const CodeKey& key,
                    const engine::ProtocolList& library);

// Test fills: the slot's texts emptied, CodeNumber = CodeText, no code set, state 0, no raw waves.
// Default: every key gets PID0051 with parameters Slot, Slot / 2, K + 1 and the model key's name;
// macro keys a 500 ms delay. Matrix: keys 0 .. 39 get PID0051 with Slot, row and column (1-based)
// and the names m11 .. m58; key 40 loses its protocol; later keys are left as they were.
void ResetSlotDefault(Project& info, std::int64_t slot, std::string_view codeText,
                      const engine::ProtocolList& library);
void ResetSlotMatrix(Project& info, std::int64_t slot, std::string_view codeText,
                     const engine::ProtocolList& library);

// ClearSlot with Force on slots 0 .. max(3, SlotCount - 1); the project then counts as changed.
void ClearAllSlots(Project& info);
// Brand, model and code number emptied, no code set, state 0, then ClearSlotKeys. Device stays.
void ClearSlot(Project& info, std::int64_t slot, bool force);
// Every key (macro keys only with Force) loses its protocol, source and macro switch; protocol id,
// description, parameters and delay stay. The slot's raw waves go, macro keys' included.
void ClearSlotKeys(Project& info, std::int64_t slot, bool force);

// Copies one key's code, raw wave included, from slot S1 key K1 to slot S2 key K2.
void CopySlotKey(Project& info, std::int64_t s1, std::int64_t k1, std::int64_t s2, std::int64_t k2);

// The name block of the memory image: per slot the brand and the model, each followed by CR.
// Empty when slot 0 holds the test fill ("ZUVR", any case).
std::string GetSlotBrandModels(const Project& info);
// Reads such a block back: piece 2i is slot i's brand, piece 2i + 1 its model; a missing model
// ends the reading.
void SetSlotBrandModels(Project& info, std::string_view text);

} // namespace ir::core
