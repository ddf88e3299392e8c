#pragma once
// Moving learnable keys between the project's slots and learning blocks: the blocks and device
// word addresses of one learning page (or of the macro steps) to write, and blocks read from a
// remote split back into keys.
//
// Learning memory as read from a remote: block k at offset 64k (tab t's page starts at block
// t x blocksPerTab). Word addresses (16 bits, 16 per block, 4 bytes apart):
//   learning page of slot s:  baseAddress + (s div 2) x blocksPerTab x 64 + 64 x b + 4i
//   macro steps:              baseAddress + 64 x (b - firstLearnKeyId) + 4i
// b = the smallest block number of the page, i = 0 .. 16 x blocks - 1.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "device/image/LearningBlocks.h"
#include "engine/EngineState.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ir::engine {
class FormatDecoder;
}

namespace ir::device {

// The loaded model's learning constants.
struct LearnLayout {
    std::int32_t baseAddress = 0; // device address of block 0
    std::int32_t firstLearnKeyId = 0;
    std::int32_t blocksPerTab = 0; // 18 or 8
};
// The values the model load left in the core state.
LearnLayout CurrentLearnLayout(const core::CoreState& core);

// Blocks to write, back to back, and the device word address of every 4 bytes of them.
struct LearnImage {
    engine::ByteArray blocks;
    engine::UInt16List wordAddresses;
    std::int32_t filledBlocks = 0; // blocks that got a key's code (macro steps)
};

// One transmission of library entry libIndex with the parameters (the low byte of toggleState as
// toggle; toggleState then increases by 1): durations in us and the entry's carrier. False, wave
// untouched, for an index outside the library; false, wave emptied, when a computed field cannot
// be evaluated.
bool EncodeKeyWave(engine::ProtocolList& library, engine::FormatDecoder& decoder, std::int32_t& toggleState,
                   std::int32_t libIndex, const engine::Int32List& params, engine::RawWave& waveUs);

// The block of the first learnable model key whose block number is `number`: its protocol
// encoded, else its raw wave; nothing when it has neither (or the slot has no such key). A code
// the block cannot hold gives an all-zero block.
std::optional<LearnBlock> LearnKeyBlock(const core::Project& info, std::int64_t slot, std::int32_t number,
                                        engine::EngineState& engine);
// The same for key `key` of the slot.
std::optional<LearnBlock> MacroKeyBlock(const core::Project& info, std::int64_t slot, std::int64_t key,
                                        engine::EngineState& engine);

// The learning page of the slot: the blocks from the smallest to the largest block number of the
// model's learnable keys (the first unbroken run of them), zero where a number has no code.
// Empty when the model has no learnable key, the slot is out of range or an address would leave
// 16 bits.
LearnImage BuildLearnSlotImage(const core::Project& info, const LearnLayout& layout, std::int64_t slot,
                               engine::EngineState& engine);
// The macro steps of the slot: block e holds key e - 57 of the slot.
LearnImage BuildMacroLearnImage(const core::Project& info, const LearnLayout& layout, std::int64_t slot,
                                engine::EngineState& engine);

// Gives key `key` of the slot the code of a read block: no protocol and no raw wave first; then
// the recognised protocol, else the block's raw wave (0.1 us). An unreadable block leaves the key
// without a code. Recognition errors are reported through reporter in the core state's language.
void DecodeLearnKey(std::span<const std::uint8_t> block, core::Project& info, std::int64_t key,
                    std::int64_t slot, engine::EngineState& engine, const core::CoreState& core,
                    const core::MessageReporter& reporter);

// The recognised protocol into the key: library index, id and description of the entry, and the
// values of the first 8 parameters that are not toggles (the rest 0).
void AssignRecognizedKey(core::SlotKey& key, const engine::RecognitionResult& result,
                         const engine::ProtocolList& library);

// Every learnable key of the slot loses its protocol and source and gets the block of learning
// page `page` from memory. A block the memory does not hold whole ends the walk.
void SplitLearnSlotImage(std::span<const std::uint8_t> memory, core::Project& info, const LearnLayout& layout,
                         std::int64_t slot, std::int64_t page, engine::EngineState& engine,
                         const core::CoreState& core, const core::MessageReporter& reporter);
// Macro steps: key d (learnable key id - firstLearnKeyId) of the slot gets block d.
void SplitMacroLearnImage(std::span<const std::uint8_t> memory, core::Project& info,
                          const LearnLayout& layout, std::int64_t slot, engine::EngineState& engine,
                          const core::CoreState& core, const core::MessageReporter& reporter);

// After a read: slot 0's keys from SplitCount on lose their protocol and raw wave; on a model
// with learnable keys but neither macro keys nor a learnable special key, every learnable key
// moves from code slot 2t to learning slot 2t + 1.
void ClearSplitLearnKeys(core::Project& info);

// After a read whose tab t lies in slot 2t: every learnable key of a model without macro keys or
// a learnable special key moves from code slot 2t to learning slot 2t + 1, where the next Program
// takes it from. Learnable are the keys the model marks so, a split model's from SplitCount on
// among them (LearnableKeyCount does not count those).
void MoveLearnKeysToLearnSlots(core::Project& info);

} // namespace ir::device
