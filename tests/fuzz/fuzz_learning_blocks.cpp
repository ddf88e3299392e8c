// Learning memory is read from a remote. The input is that memory: every 64-byte block is read on
// its own, and the whole memory is split into the learning slot of a model whose keys are all
// learnable and into the macro steps of a macro model, with a small library to recognise against.
// A block that reads must write again as a block of the same waveform length, and every split key
// ends with either a protocol or at most a raw wave.

#include "../engine/TestFormats.h"
#include "../engine/TestLibrary.h"
#include "core/Project.h"
#include "device/image/LearningBlocks.h"
#include "device/image/LearningBlocksSlots.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace ir;
using namespace ir::device;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

engine::EngineState& engineWithLibrary() {
    static engine::EngineState* state = [] {
        auto* s = new engine::EngineState;
        engine::test::addEntry(s->ProtocolLib, engine::test::buildNecLike, "PID0051", 38000);
        return s;
    }();
    return *state;
}

core::Project modelOf(std::uint8_t firstKeyId, std::size_t keys, std::uint8_t slotCount, bool macro) {
    core::Project info;
    for (std::size_t k = 0; k < keys; ++k) {
        core::ModelTableKey key;
        key.KeyId = static_cast<std::uint8_t>(firstKeyId + k);
        key.Learnable = 1;
        info.Keys.push_back(key);
    }
    info.KeyEntryCount = static_cast<std::uint8_t>(keys);
    info.LearnableKeyCount = macro ? static_cast<std::uint8_t>(keys - 1) : static_cast<std::uint8_t>(keys);
    info.HasMacroKeys = macro ? 1 : 0;
    info.SlotCount = slotCount;
    info.TabCount = slotCount / 2;
    for (std::size_t s = 0; s < slotCount; ++s)
        info.SlotKeys[s].resize(keys);
    return info;
}

void checkSplitSlot(const core::Project& info, std::size_t slot) {
    const auto& waves = info.SlotWaves[slot];
    check(waves.empty() || waves.size() == info.SlotKeys[slot].size());
    for (std::size_t k = 0; k < waves.size(); ++k) {
        check(waves[k].durations01us.size() % 2 == 0);
        check(info.SlotKeys[slot][k].LibIndex < 0 || waves[k].durations01us.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> memory(data, size);

    for (std::size_t at = 0; at + kLearnBlockSize <= size; at += kLearnBlockSize) {
        engine::RawWave wave;
        if (!DecodeLearnBlock(memory.subspan(at, kLearnBlockSize), wave)) {
            check(wave.durations01us.empty());
            continue;
        }
        const auto& d = wave.durations01us;
        check(!d.empty() && d.size() % 2 == 0);
        bool storable = d.size() >= 3;
        for (std::size_t i = 0; i < d.size(); i += 2) {
            check(d[i] >= 0 && d[i + 1] <= 0 && d[i] % 10 == 0 && d[i + 1] % 10 == 0);
            // The field's very top value reads back one microsecond past what a block is written with.
            if (-d[i + 1] > kMaxLearnSpaceUs * 10) storable = false;
        }
        if (!storable) continue;
        engine::RawWave again;
        check(DecodeLearnBlock(EncodeLearnBlock(wave, true), again));
        check(again.durations01us.size() == d.size());
    }

    engine::EngineState& engine = engineWithLibrary();
    const core::CoreState core;
    const core::MessageReporter reporter;
    {
        // Every key learnable: block = key id - 48, 18 blocks a tab.
        core::Project info = modelOf(48, 18, 4, false);
        const LearnLayout layout{1792, 48, 18};
        SplitLearnSlotImage(memory, info, layout, 1, 0, engine, core, reporter);
        SplitLearnSlotImage(memory, info, layout, 3, 1, engine, core, reporter);
        checkSplitSlot(info, 1);
        checkSplitSlot(info, 3);
        ClearSplitLearnKeys(info);
    }
    {
        core::Project info = modelOf(57, 8, 2, true);
        SplitMacroLearnImage(memory, info, {2048, 57, 8}, 1, engine, core, reporter);
        checkSplitSlot(info, 1);
    }
    return 0;
}
