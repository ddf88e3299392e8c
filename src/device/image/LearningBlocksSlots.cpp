// Moving learnable keys between the project's slots and learning blocks.
//
// Word addresses (16 bits, 16 per block, 4 bytes apart):
//   learning page of slot s:  baseAddress + (s div 2) x blocksPerTab x 64 + 64 x b + 4i
//   macro steps:              baseAddress + 64 x (b - firstLearnKeyId) + 4i

#include "device/image/LearningBlocksSlots.h"

#include "core/CoreState.h"
#include "core/DecodeRetries.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"
#include "engine/FormatDecoder.h"

#include <algorithm>
#include <limits>

namespace ir::device {

using core::Project;
using core::SlotKey;
using engine::EngineState;
using engine::Int32List;
using engine::RawWave;

namespace {

// The first macro key id: block e of the macro steps holds slot key e - 57.
constexpr std::int32_t kFirstMacroKeyId = 57;

// The model's Learnable flag alone decides; what the slot holds does not matter.
bool isLearnable(const Project& info, std::size_t k) {
    return info.Keys[k].Learnable != 0;
}

// Smallest and largest block number of the first unbroken run of learnable keys.
bool learnBlockRange(const Project& info, std::int32_t& first, std::int32_t& last) {
    bool found = false;
    // The first non-learnable key after a learnable one ends the walk, so learnable keys past that
    // gap never widen the range. Block numbers need not rise with key order, hence both minimum
    // and maximum are tracked.
    for (std::size_t k = 0; k < info.Keys.size(); ++k) {
        if (!isLearnable(info, k)) {
            if (found) break;
            continue;
        }
        const std::int32_t number = KeyIdToLearnBlock(info, info.Keys[k].KeyId);
        if (!found || number < first) first = number;
        if (!found || number > last) last = number;
        found = true;
    }
    return found;
}

// The block of one slot key: its protocol encoded (us), else its raw wave (0.1 us).
std::optional<LearnBlock> slotKeyBlock(const Project& info, std::size_t slot, std::size_t k,
                                       EngineState& engine) {
    // A key index past the slot's key list gives nothing, which the image builders leave as a zero
    // block.
    if (k >= info.SlotKeys[slot].size()) return std::nullopt;
    const SlotKey& key = info.SlotKeys[slot][k];
    // A library protocol wins over any stored wave; the encoder yields microseconds, hence divide
    // false, and each call advances the engine's toggle state.
    if (key.LibIndex >= 0) {
        const Int32List params(key.Params.begin(), key.Params.end());
        RawWave waveUs;
        EncodeKeyWave(engine.ProtocolLib, engine.IRDecoder, engine.ToggleState, key.LibIndex, params, waveUs);
        return EncodeLearnBlock(waveUs, false);
    }
    const engine::RawWaves& waves = info.SlotWaves[slot];
    // Stored raw waves are in 0.1 us, so divide is true; an empty wave counts as no code.
    if (k < waves.size() && !waves[k].durations01us.empty()) return EncodeLearnBlock(waves[k], true);
    return std::nullopt;
}

// Word addresses of `blocks` blocks from `first` on; false when one leaves 16 bits.
bool wordAddresses(std::int64_t first, std::size_t blocks, engine::UInt16List& out) {
    // last is the address of the final word: first 0x1000 with 2 blocks gives 0x1000 + 128 - 4 =
    // 0x107C. Addresses rise steadily, so checking both ends covers them all, and out is untouched
    // when the check fails.
    const std::int64_t last = first + static_cast<std::int64_t>(kLearnBlockSize * blocks) - 4;
    if (first < 0 || last > std::numeric_limits<std::uint16_t>::max()) return false;
    out.clear();
    out.reserve(kLearnBlockWords * blocks);
    for (std::size_t i = 0; i < kLearnBlockWords * blocks; ++i)
        out.push_back(static_cast<std::uint16_t>(first + static_cast<std::int64_t>(kLearnWordBytes * i)));
    return true;
}

// The memory's block `number`, empty when it does not hold the whole block.
std::span<const std::uint8_t> memoryBlock(std::span<const std::uint8_t> memory, std::int64_t number) {
    // Only whole blocks count: a 100-byte memory holds block 0, while block 1 (bytes 64 to 127) is
    // cut short and gives an empty span.
    if (number < 0 || static_cast<std::uint64_t>(number) >= memory.size() / kLearnBlockSize) return {};
    return memory.subspan(static_cast<std::size_t>(number) * kLearnBlockSize, kLearnBlockSize);
}

// The raw wave is kept; only the protocol index and the source text go.
void clearProtocolAndSource(SlotKey& key) {
    key.LibIndex = -1;
    key.Source.clear();
}

// Each list is bounds-checked on its own because a slot's key and wave lists need not be equally
// long; the key's other fields stay.
void clearProtocolAndWave(Project& info, std::size_t slot, std::size_t k) {
    if (k < info.SlotKeys[slot].size()) info.SlotKeys[slot][k].LibIndex = -1;
    if (k < info.SlotWaves[slot].size()) info.SlotWaves[slot][k] = {};
}

// Every learnable key of each code slot moves into the learning slot after it.
void moveLearnableKeysToLearnSlots(Project& info) {
    // Tab t's code slot is 2t and its learning slot 2t + 1; the loop also stops before 2t + 1
    // would reach kSlotCount. Copying comes before clearing, so the code ends up only in the
    // learning slot.
    for (std::size_t t = 0; t < info.TabCount && 2 * t + 1 < core::kSlotCount; ++t) {
        for (std::size_t j = 0; j < info.Keys.size(); ++j) {
            if (!isLearnable(info, j)) continue;
            const auto code = static_cast<std::int64_t>(2 * t);
            const auto key = static_cast<std::int64_t>(j);
            core::CopySlotKey(info, code, key, code + 1, key);
            clearProtocolAndWave(info, 2 * t, j);
        }
    }
}

} // namespace

LearnLayout CurrentLearnLayout(const core::CoreState& state) {
    return {state.LearnBaseAddress, state.FirstLearnKeyId, state.LearnBlocksPerTab};
}

bool EncodeKeyWave(engine::ProtocolList& library, engine::FormatDecoder& decoder, std::int32_t& toggleState,
                   std::int32_t libIndex, const Int32List& params, RawWave& waveUs) {
    // Checked before the decoder or toggle state is touched, so a bad index leaves both as they
    // were.
    if (libIndex < 0 || static_cast<std::size_t>(libIndex) >= library.size()) return false;
    engine::ProtocolFormat* format = library[static_cast<std::size_t>(libIndex)].format.get();
    if (format == nullptr) return false;
    decoder.SetFormat(format);
    decoder.SetRepeatCount(1);
    // The toggle is the low byte of the state before the increment: a state of 255 sends toggle
    // 255 and becomes 256, whose low byte is 0.
    decoder.SetValuesToggle(params, static_cast<std::uint8_t>(toggleState & 0xFF));
    // Wraps instead of overflowing; only the low byte is ever used.
    toggleState = static_cast<std::int32_t>(static_cast<std::uint32_t>(toggleState) + 1u);
    waveUs.carrierHz = format->root().protocol().carrierHz;
    engine::EncodedWave encoded = decoder.Encode();
    // A check field that cannot be computed: the key is written as no code.
    waveUs.durations01us = std::move(encoded.waveUs);
    return encoded.ok;
}

std::optional<LearnBlock> LearnKeyBlock(const Project& info, std::int64_t slot, std::int32_t number,
                                        EngineState& engine) {
    if (!core::IsSlotIndex(slot)) return std::nullopt;
    // The first learnable key whose block number matches wins; a later key mapping to the same
    // number is never encoded.
    for (std::size_t k = 0; k < info.Keys.size(); ++k) {
        if (isLearnable(info, k) && KeyIdToLearnBlock(info, info.Keys[k].KeyId) == number)
            return slotKeyBlock(info, static_cast<std::size_t>(slot), k, engine);
    }
    return std::nullopt;
}

std::optional<LearnBlock> MacroKeyBlock(const Project& info, std::int64_t slot, std::int64_t key,
                                        EngineState& engine) {
    if (!core::IsSlotIndex(slot) || key < 0) return std::nullopt;
    return slotKeyBlock(info, static_cast<std::size_t>(slot), static_cast<std::size_t>(key), engine);
}

LearnImage BuildLearnSlotImage(const Project& info, const LearnLayout& layout, std::int64_t slot,
                               EngineState& engine) {
    LearnImage image;
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (!core::IsSlotIndex(slot) || !learnBlockRange(info, first, last)) return image;
    // Both ends count: first 0 and last 17 give 18 blocks.
    const auto count = static_cast<std::size_t>(std::int64_t{last} - first + 1);
    // Slots 2t and 2t + 1 share tab t's page, so slot / 2 picks it. With blocksPerTab 18, slot 3
    // and first block 1, the first word lies at baseAddress + 1 x 18 x 64 + 64 = baseAddress +
    // 1216.
    const std::int64_t base = std::int64_t{layout.baseAddress} +
                              (slot / 2) * std::int64_t{layout.blocksPerTab} * std::int64_t{kLearnBlockSize};
    if (!wordAddresses(base + std::int64_t{kLearnBlockSize} * first, count, image.wordAddresses))
        return image;
    // Zero-filled first so numbers without a code stay all-zero blocks, which the remote reads as
    // no code.
    image.blocks.assign(count * kLearnBlockSize, 0);
    for (std::int32_t e = first; e <= last; ++e) {
        const std::optional<LearnBlock> block = LearnKeyBlock(info, slot, e, engine);
        if (!block) continue;
        std::copy(block->begin(), block->end(),
                  image.blocks.begin() + static_cast<std::ptrdiff_t>((e - first) * kLearnBlockSize));
        // Counts every block that came back, including one that EncodeLearnBlock left all zero.
        ++image.filledBlocks;
    }
    return image;
}

LearnImage BuildMacroLearnImage(const Project& info, const LearnLayout& layout, std::int64_t slot,
                                EngineState& engine) {
    LearnImage image;
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (!core::IsSlotIndex(slot) || !learnBlockRange(info, first, last)) return image;
    const auto count = static_cast<std::size_t>(std::int64_t{last} - first + 1);
    // Macro steps ignore the tab: the start is measured from firstLearnKeyId, so when first equals
    // firstLearnKeyId the first block lies at baseAddress.
    const std::int64_t start = std::int64_t{layout.baseAddress} +
                               std::int64_t{kLearnBlockSize} * (std::int64_t{first} - layout.firstLearnKeyId);
    if (!wordAddresses(start, count, image.wordAddresses)) return image;
    image.blocks.assign(count * kLearnBlockSize, 0);
    for (std::int32_t e = first; e <= last; ++e) {
        // A number below 57 gives a negative key, which MacroKeyBlock refuses, so that block stays
        // zero.
        const std::optional<LearnBlock> block = MacroKeyBlock(info, slot, e - kFirstMacroKeyId, engine);
        if (!block) continue;
        std::copy(block->begin(), block->end(),
                  image.blocks.begin() + static_cast<std::ptrdiff_t>((e - first) * kLearnBlockSize));
        ++image.filledBlocks;
    }
    return image;
}

void AssignRecognizedKey(SlotKey& key, const engine::RecognitionResult& result,
                         const engine::ProtocolList& library) {
    // An index outside the library or an entry without a format leaves the key wholly unchanged,
    // LibIndex included.
    if (result.libIndex < 0 || static_cast<std::size_t>(result.libIndex) >= library.size()) return;
    const auto& format = library[static_cast<std::size_t>(result.libIndex)].format;
    if (!format) return;
    const engine::ProtocolRecord& protocol = format->root().protocol();
    key.LibIndex = result.libIndex;
    key.ProtocolId = core::FitShortString(protocol.protocolId, core::kProtocolIdCapacity);
    key.Description = core::FitShortString(protocol.description, core::kDescriptionCapacity);
    // Toggle parameters are skipped without taking a place, and values beyond the Params capacity
    // are dropped; the cast through uint32 keeps the low 32 bits as a bit pattern.
    key.Params.fill(0);
    std::size_t n = 0;
    for (const engine::UserParameter& p : result.parameters) {
        if (p.toggle) continue;
        if (n == key.Params.size()) break;
        key.Params[n++] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.value));
    }
}

void DecodeLearnKey(std::span<const std::uint8_t> block, Project& info, std::int64_t key, std::int64_t slot,
                    EngineState& engine, const core::CoreState& core, const core::MessageReporter& reporter) {
    if (!core::IsSlotIndex(slot) || key < 0) return;
    const auto s = static_cast<std::size_t>(slot);
    const auto k = static_cast<std::size_t>(key);
    if (k >= info.SlotKeys[s].size()) return;
    SlotKey& target = info.SlotKeys[s][k];
    // Cleared before the block is read, so an unreadable block leaves the key with neither
    // protocol nor wave.
    target.LibIndex = -1;
    // The wave list stays exactly as long as the slot's keys.
    engine::RawWaves& waves = info.SlotWaves[s];
    waves.resize(info.SlotKeys[s].size());
    waves[k] = {};

    RawWave wave;
    if (!DecodeLearnBlock(block, wave)) return;
    const engine::RecognitionResults results = core::DecodeWaveWithRetries(
        engine.ProtocolLib, engine.IRDecoder, wave.durations01us, wave.carrierHz, true, core, reporter);
    if (!results.empty()) AssignRecognizedKey(target, results.front(), engine.ProtocolLib);
    // Only the first recognition result is tried. The raw wave is kept only when no protocol was
    // assigned, whether nothing was recognised or AssignRecognizedKey turned the index down.
    if (target.LibIndex < 0) waves[k] = std::move(wave);
}

void SplitLearnSlotImage(std::span<const std::uint8_t> memory, Project& info, const LearnLayout& layout,
                         std::int64_t slot, std::int64_t page, EngineState& engine,
                         const core::CoreState& core, const core::MessageReporter& reporter) {
    if (!core::IsSlotIndex(slot)) return;
    const auto s = static_cast<std::size_t>(slot);
    for (std::size_t k = 0; k < info.Keys.size() && k < info.SlotKeys[s].size(); ++k) {
        if (!isLearnable(info, k)) continue;
        // Cleared before the block number is checked, so a key with a negative number loses its
        // protocol but keeps any wave it had.
        clearProtocolAndSource(info.SlotKeys[s][k]);
        // page moves by whole tab pages: block number 3, blocksPerTab 18 and page 2 give block 39.
        const std::int64_t number = std::int64_t{KeyIdToLearnBlock(info, info.Keys[k].KeyId)} +
                                    std::int64_t{layout.blocksPerTab} * page;
        // A number the rule does not give for this model names no block.
        if (number < 0) continue;
        const std::span<const std::uint8_t> block = memoryBlock(memory, number);
        // Learnable keys after this point keep their protocol and source untouched.
        if (block.empty()) break;
        DecodeLearnKey(block, info, static_cast<std::int64_t>(k), slot, engine, core, reporter);
    }
}

void SplitMacroLearnImage(std::span<const std::uint8_t> memory, Project& info, const LearnLayout& layout,
                          std::int64_t slot, EngineState& engine, const core::CoreState& core,
                          const core::MessageReporter& reporter) {
    if (!core::IsSlotIndex(slot)) return;
    const auto s = static_cast<std::size_t>(slot);
    for (std::size_t k = 0; k < info.Keys.size(); ++k) {
        if (!isLearnable(info, k)) continue;
        // d serves as both the slot key index and the block number; a d outside the slot's key
        // list skips the key without clearing it.
        const std::int64_t d = std::int64_t{info.Keys[k].KeyId} - layout.firstLearnKeyId;
        if (d < 0 || static_cast<std::size_t>(d) >= info.SlotKeys[s].size()) continue;
        clearProtocolAndSource(info.SlotKeys[s][static_cast<std::size_t>(d)]);
        const std::span<const std::uint8_t> block = memoryBlock(memory, d);
        if (block.empty()) break;
        DecodeLearnKey(block, info, d, slot, engine, core, reporter);
    }
}

void MoveLearnKeysToLearnSlots(Project& info) {
    // A model with macro keys or a learnable special key keeps its learnable keys where they are.
    if (info.HasMacroKeys != 0 || info.HasLearnableSpecialKey != 0) return;
    moveLearnableKeysToLearnSlots(info);
}

void ClearSplitLearnKeys(Project& info) {
    // SplitCount 0 leaves slot 0 alone; otherwise its keys from SplitCount on lose protocol and
    // raw wave.
    if (info.SplitCount != 0) {
        for (std::size_t k = info.SplitCount; k < info.SlotKeys[0].size(); ++k)
            clearProtocolAndWave(info, 0, k);
    }
    // Unlike MoveLearnKeysToLearnSlots, the move here also needs LearnableKeyCount to be nonzero.
    if (info.LearnableKeyCount == 0 || info.HasMacroKeys != 0 || info.HasLearnableSpecialKey != 0) return;
    moveLearnableKeysToLearnSlots(info);
}

} // namespace ir::device
