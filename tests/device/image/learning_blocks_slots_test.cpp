// Learnable keys through learning blocks: a learning page or the macro steps built from a slot,
// laid into a learning memory by their word addresses, and split back into a cleared slot give
// the same keys (protocol keys recognised again, raw waves within the stored resolution).

#include "../../engine/TestLibrary.h"
#include "DeviceTestFormats.h"
#include "core/Project.h"
#include "device/image/LearningBlocksSlots.h"

#include <gtest/gtest.h>
#include <utility>

namespace ir::device::test {
namespace {

using core::Project;
using engine::RawWave;

constexpr std::int32_t kNecIndex = 0;

// Spaces far apart, so no two pairs of one wave join.
const RawWave kWaveA{36000, {24000, -6000, 6000, -6000, 12000, -6000, 6000, -12000, 6000, -250000}};
const RawWave kWaveB{40000, {30000, -30000, 5000, -10000, 5000, -20000, 5000, -10000}};
// 17 distinct pairs: more than a block holds.
RawWave tooManyPairs() {
    RawWave wave{38000, {}};
    std::int32_t space = 4000;
    for (int i = 0; i < 17; ++i, space = space * 3 / 2) {
        wave.durations01us.push_back(5000);
        wave.durations01us.push_back(-space);
    }
    return wave;
}

// What a block gives back for a wave of well separated pairs: whole microseconds, the trailing
// mark without a pair dropped.
engine::Int32List stored(const RawWave& wave) {
    engine::Int32List out = wave.durations01us;
    if (out.size() % 2 != 0) out.pop_back();
    return out;
}

void addNec(engine::ProtocolList& library) {
    engine::test::addEntry(
        library, [](ProtocolFormat& f) { buildNec(f, false); }, "PID0051", 38000);
}

// A model with these (key id, learnable) keys and slots sized to them.
Project modelOf(std::initializer_list<std::pair<std::uint8_t, bool>> keys, std::uint8_t slotCount) {
    Project info;
    for (const auto& [id, learnable] : keys) {
        core::ModelTableKey key;
        key.KeyId = id;
        key.Learnable = learnable ? 1 : 0;
        info.Keys.push_back(key);
        if (learnable) ++info.LearnableKeyCount;
    }
    info.KeyEntryCount = static_cast<std::uint8_t>(info.Keys.size());
    info.SlotCount = slotCount;
    info.TabCount = slotCount / 2;
    for (std::size_t s = 0; s < slotCount; ++s)
        info.SlotKeys[s].resize(info.Keys.size());
    return info;
}

void setProtocol(Project& info, std::size_t slot, std::size_t k, std::int32_t p0, std::int32_t p1) {
    core::SlotKey& key = info.SlotKeys[slot][k];
    key.LibIndex = kNecIndex;
    key.ProtocolId = "PID0051";
    key.Params = {p0, p1};
    key.Source = "key";
}

void setWave(Project& info, std::size_t slot, std::size_t k, const RawWave& wave) {
    info.SlotWaves[slot].resize(info.SlotKeys[slot].size());
    info.SlotWaves[slot][k] = wave;
    info.SlotKeys[slot][k].Source = "learned";
}

// Every key of the slot given something the split has to replace.
void soil(Project& info, std::size_t slot) {
    for (std::size_t k = 0; k < info.SlotKeys[slot].size(); ++k) {
        setWave(info, slot, k, kWaveB);
        info.SlotKeys[slot][k].LibIndex = 7;
        info.SlotKeys[slot][k].Source = "old";
    }
}

// The learning memory a remote would give back after the image was written to it.
ByteArray memoryAfterWrite(const LearnImage& image, const LearnLayout& layout, std::size_t blocks) {
    ByteArray memory(blocks * kLearnBlockSize, 0);
    EXPECT_EQ(image.wordAddresses.size() * kLearnWordBytes, image.blocks.size());
    for (std::size_t i = 0; i < image.wordAddresses.size(); ++i) {
        const std::int64_t at = std::int64_t{image.wordAddresses[i]} - layout.baseAddress;
        EXPECT_GE(at, 0);
        EXPECT_LE(at + 4, static_cast<std::int64_t>(memory.size()));
        if (at < 0 || at + 4 > static_cast<std::int64_t>(memory.size())) continue;
        std::copy_n(image.blocks.begin() + static_cast<std::ptrdiff_t>(4 * i), 4,
                    memory.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return memory;
}

void expectProtocol(const core::SlotKey& key, std::int32_t p0, std::int32_t p1) {
    EXPECT_EQ(key.LibIndex, kNecIndex);
    EXPECT_EQ(key.ProtocolId, "PID0051");
    EXPECT_EQ(key.Description, "PID0051");
    EXPECT_EQ(key.Params, (std::array<std::int32_t, core::kSlotKeyParams>{p0, p1}));
}

bool hasWave(const Project& info, std::size_t slot, std::size_t k) {
    return k < info.SlotWaves[slot].size() && !info.SlotWaves[slot][k].durations01us.empty();
}

// Eight slots: learnable key ids 56, 16, 19, 21, 29 are blocks 1 to 5; id 63 (block 7) comes after
// a key that is not learnable, so it is not part of the written page.
Project eightSlotModel() {
    return modelOf(
        {{1, false}, {56, true}, {16, true}, {19, true}, {21, true}, {29, true}, {2, false}, {63, true}}, 8);
}
const LearnLayout kEightSlotLayout{4096, 56, 8};

TEST(LearnSlotImage, PageOfBlocksOneToFiveStartsOneBlockIn) {
    Project info = eightSlotModel();
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    for (const auto& [slot, firstAddress] : {std::pair{1, 4160}, std::pair{0, 4160}, std::pair{3, 4672}}) {
        SCOPED_TRACE(slot);
        const LearnImage image = BuildLearnSlotImage(info, kEightSlotLayout, slot, engine);
        ASSERT_EQ(image.blocks.size(), 5 * kLearnBlockSize);
        ASSERT_EQ(image.wordAddresses.size(), 80u);
        for (std::size_t i = 0; i < 80; ++i)
            ASSERT_EQ(image.wordAddresses[i], firstAddress + 4 * i) << i;
        EXPECT_EQ(image.filledBlocks, 0);
        EXPECT_EQ(image.blocks, ByteArray(5 * kLearnBlockSize, 0));
    }
}

TEST(LearnSlotImage, NothingToWrite) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    const Project noLearnable = modelOf({{1, false}, {2, false}}, 4);
    EXPECT_TRUE(BuildLearnSlotImage(noLearnable, kEightSlotLayout, 1, engine).blocks.empty());
    EXPECT_TRUE(BuildMacroLearnImage(noLearnable, kEightSlotLayout, 1, engine).blocks.empty());
    const Project info = eightSlotModel();
    EXPECT_TRUE(BuildLearnSlotImage(info, kEightSlotLayout, -1, engine).blocks.empty());
    EXPECT_TRUE(BuildLearnSlotImage(info, kEightSlotLayout, 10, engine).wordAddresses.empty());
    // Addresses past 16 bits.
    EXPECT_TRUE(BuildLearnSlotImage(info, {65300, 56, 8}, 1, engine).blocks.empty());
}

class LearnSlotRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(LearnSlotRoundTrip, KeysComeBackFromTheWrittenPage) {
    const int tab = GetParam();
    const std::size_t slot = 2 * static_cast<std::size_t>(tab) + 1;
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    addNec(engine.ProtocolLib);

    Project info = eightSlotModel();
    setProtocol(info, slot, 1, 0x12, 0x34);
    setWave(info, slot, 2, kWaveA);
    setWave(info, slot, 4, tooManyPairs());
    setWave(info, slot, 5, kWaveB);
    setWave(info, slot, 7, kWaveA); // block 7 is not on the page

    const LearnImage image =
        BuildLearnSlotImage(info, kEightSlotLayout, static_cast<std::int64_t>(slot), engine);
    ASSERT_EQ(image.blocks.size(), 5 * kLearnBlockSize);
    EXPECT_EQ(image.filledBlocks, 4); // blocks 1, 2, 4 and 5 had a code; 4 is too big to hold it
    EXPECT_EQ(image.wordAddresses.front(), 4096 + tab * 8 * 64 + 64);
    const ByteArray zeros(kLearnBlockSize, 0);
    EXPECT_EQ(ByteArray(image.blocks.begin() + 2 * 64, image.blocks.begin() + 3 * 64), zeros);
    EXPECT_EQ(ByteArray(image.blocks.begin() + 3 * 64, image.blocks.begin() + 4 * 64), zeros);

    const ByteArray memory = memoryAfterWrite(image, kEightSlotLayout, info.TabCount * 8u);
    Project read = info;
    soil(read, slot);
    SplitLearnSlotImage(memory, read, kEightSlotLayout, static_cast<std::int64_t>(slot), tab, engine, core,
                        reporter);

    const auto& keys = read.SlotKeys[slot];
    const auto& waves = read.SlotWaves[slot];
    ASSERT_EQ(waves.size(), keys.size());
    expectProtocol(keys[1], 0x12, 0x34);
    EXPECT_FALSE(hasWave(read, slot, 1));
    EXPECT_EQ(keys[2].LibIndex, -1);
    EXPECT_EQ(waves[2].durations01us, stored(kWaveA));
    EXPECT_EQ(waves[2].carrierHz, LearnCarrierHz(LearnCarrierCode(kWaveA.carrierHz)));
    EXPECT_EQ(waves[5].durations01us, stored(kWaveB));
    for (const std::size_t k : {3u, 4u, 7u}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(keys[k].LibIndex, -1);
        EXPECT_FALSE(hasWave(read, slot, k));
    }
    for (const std::size_t k : {1u, 2u, 3u, 4u, 5u, 7u})
        EXPECT_EQ(keys[k].Source, "") << k;
    // Keys that are not learnable are not the page's.
    for (const std::size_t k : {0u, 6u}) {
        EXPECT_EQ(keys[k].LibIndex, 7) << k;
        EXPECT_EQ(keys[k].Source, "old") << k;
        EXPECT_EQ(waves[k].durations01us, kWaveB.durations01us) << k;
    }
    // The other slots are not touched.
    for (std::size_t s = 0; s < core::kSlotCount; ++s)
        if (s != slot) EXPECT_EQ(read.SlotKeys[s], info.SlotKeys[s]) << s;
}

INSTANTIATE_TEST_SUITE_P(Tabs, LearnSlotRoundTrip, ::testing::Values(0, 1, 3));

TEST(LearnSlotSplit, ShortMemoryEndsTheWalk) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    Project info = eightSlotModel();
    setWave(info, 1, 2, kWaveA);
    setWave(info, 1, 3, kWaveA);
    setWave(info, 1, 4, kWaveA);
    const LearnImage image = BuildLearnSlotImage(info, kEightSlotLayout, 1, engine);
    // Blocks 0 to 2 only: keys with block 1 and 2 are read, block 3 ends the walk.
    ByteArray memory = memoryAfterWrite(image, kEightSlotLayout, 8);
    memory.resize(3 * kLearnBlockSize);

    Project read = info;
    soil(read, 1);
    SplitLearnSlotImage(memory, read, kEightSlotLayout, 1, 0, engine, core, reporter);
    EXPECT_FALSE(hasWave(read, 1, 1));
    EXPECT_EQ(read.SlotWaves[1][2].durations01us, stored(kWaveA));
    // The key whose block is missing has already lost its protocol and source, not its wave.
    EXPECT_EQ(read.SlotKeys[1][3].LibIndex, -1);
    EXPECT_EQ(read.SlotKeys[1][3].Source, "");
    EXPECT_EQ(read.SlotWaves[1][3].durations01us, kWaveB.durations01us);
    EXPECT_EQ(read.SlotKeys[1][4].LibIndex, 7);
    EXPECT_EQ(read.SlotKeys[1][4].Source, "old");
}

TEST(LearnSlotSplit, ErasedMemoryLeavesEveryLearnableKeyWithoutCode) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    addNec(engine.ProtocolLib);
    Project info = eightSlotModel();
    soil(info, 3);
    const ByteArray erased(4 * 8 * kLearnBlockSize, 0xFF);
    SplitLearnSlotImage(erased, info, kEightSlotLayout, 3, 1, engine, core, reporter);
    for (std::size_t k = 0; k < info.Keys.size(); ++k) {
        SCOPED_TRACE(k);
        const bool learnable = info.Keys[k].Learnable != 0;
        EXPECT_EQ(info.SlotKeys[3][k].LibIndex, learnable ? -1 : 7);
        EXPECT_EQ(hasWave(info, 3, k), !learnable);
    }
}

TEST(LearnSlotKeys, KeyWithoutALibraryProtocolIsWrittenAsNoCode) {
    engine::EngineState engine; // empty library
    Project info = eightSlotModel();
    setProtocol(info, 1, 1, 1, 2);
    const std::optional<LearnBlock> block = LearnKeyBlock(info, 1, 1, engine);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, LearnBlock{});
    EXPECT_FALSE(LearnKeyBlock(info, 1, 2, engine).has_value()); // no code at all
    EXPECT_FALSE(LearnKeyBlock(info, 1, 6, engine).has_value()); // no key has block 6
}

TEST(LearnSlotKeys, EncodeKeyWaveAdvancesTheToggle) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    addNec(engine.ProtocolLib);
    engine.ToggleState = 0x1FF;
    RawWave wave{1, {1, -1}};
    ASSERT_TRUE(EncodeKeyWave(engine.ProtocolLib, engine.IRDecoder, engine.ToggleState, kNecIndex,
                              {0x12, 0x34}, wave));
    EXPECT_EQ(engine.ToggleState, 0x200);
    EXPECT_EQ(wave.carrierHz, 38000);
    ASSERT_GE(wave.durations01us.size(), 2u);
    EXPECT_EQ(wave.durations01us[0], 9000); // in us
    EXPECT_EQ(wave.durations01us, encodeOnce(*engine.ProtocolLib[0].format, {0x12, 0x34}));
    // An index outside the library leaves the wave as it was.
    RawWave untouched{1, {1, -1}};
    EXPECT_FALSE(EncodeKeyWave(engine.ProtocolLib, engine.IRDecoder, engine.ToggleState, 1, {}, untouched));
    EXPECT_EQ(untouched.durations01us, (engine::Int32List{1, -1}));
    EXPECT_EQ(engine.ToggleState, 0x200);
}

TEST(LearnSlotKeys, UnreadableBlockLeavesTheKeyWithoutCode) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    Project info = eightSlotModel();
    setProtocol(info, 1, 2, 1, 2);
    DecodeLearnKey(ByteArray(kLearnBlockSize, 0xFF), info, 2, 1, engine, core, reporter);
    EXPECT_EQ(info.SlotKeys[1][2].LibIndex, -1);
    // The wave list is made as long as the keys.
    ASSERT_EQ(info.SlotWaves[1].size(), info.SlotKeys[1].size());
    EXPECT_FALSE(hasWave(info, 1, 2));
    // Keys beyond the slot are left alone.
    DecodeLearnKey(ByteArray(kLearnBlockSize, 0), info, 99, 1, engine, core, reporter);
    DecodeLearnKey(ByteArray(kLearnBlockSize, 0), info, 0, 11, engine, core, reporter);
}

// Two slots, three ordinary keys, then macro keys 57 to 64: block number = key id, block e holds
// macro step key e - 57 of the slot.
Project macroModel() {
    Project info = modelOf({{1, false},
                            {2, false},
                            {3, false},
                            {57, true},
                            {58, true},
                            {59, true},
                            {60, true},
                            {61, true},
                            {62, true},
                            {63, true},
                            {64, true}},
                           2);
    info.HasMacroKeys = 1;
    return info;
}
const LearnLayout kMacroLayout{2048, 57, 8};

TEST(MacroLearnImage, StepsComeBackFromTheWrittenBlocks) {
    engine::EngineState engine;
    const core::CoreState core;
    const core::MessageReporter reporter;
    addNec(engine.ProtocolLib);
    Project info = macroModel();
    setWave(info, 1, 0, kWaveA);
    setProtocol(info, 1, 2, 0x01, 0x02);
    setWave(info, 1, 5, kWaveB);

    const LearnImage image = BuildMacroLearnImage(info, kMacroLayout, 1, engine);
    ASSERT_EQ(image.blocks.size(), 8 * kLearnBlockSize);
    ASSERT_EQ(image.wordAddresses.size(), 128u);
    EXPECT_EQ(image.wordAddresses.front(), 2048);
    EXPECT_EQ(image.wordAddresses.back(), 2048 + 127 * 4);
    EXPECT_EQ(image.filledBlocks, 3);

    Project read = info;
    soil(read, 1);
    SplitMacroLearnImage(memoryAfterWrite(image, kMacroLayout, 8), read, kMacroLayout, 1, engine, core,
                         reporter);
    EXPECT_EQ(read.SlotWaves[1][0].durations01us, stored(kWaveA));
    expectProtocol(read.SlotKeys[1][2], 0x01, 0x02);
    EXPECT_EQ(read.SlotWaves[1][5].durations01us, stored(kWaveB));
    for (const std::size_t k : {1u, 3u, 4u, 6u, 7u}) {
        EXPECT_EQ(read.SlotKeys[1][k].LibIndex, -1) << k;
        EXPECT_FALSE(hasWave(read, 1, k)) << k;
    }
    // Slot keys past the eight steps are not the macro blocks'.
    for (const std::size_t k : {8u, 9u, 10u})
        EXPECT_EQ(read.SlotKeys[1][k].LibIndex, 7) << k;
}

TEST(ClearSplitLearnKeys, SplitModelClearsTheLearnableHalfOfSlotZero) {
    Project info = modelOf({{1, false}, {2, false}, {3, true}, {4, true}}, 2);
    info.SplitCount = 2;
    info.LearnableKeyCount = 0; // a split model does not count its learnable keys
    for (std::size_t s : {0u, 1u})
        for (std::size_t k = 0; k < 4; ++k) {
            setProtocol(info, s, k, 1, 2);
            setWave(info, s, k, kWaveA);
        }
    ClearSplitLearnKeys(info);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(info.SlotKeys[0][k].LibIndex, k < 2 ? kNecIndex : -1);
        EXPECT_EQ(hasWave(info, 0, k), k < 2);
        EXPECT_EQ(info.SlotKeys[1][k].LibIndex, kNecIndex);
        EXPECT_TRUE(hasWave(info, 1, k));
    }
}

TEST(ClearSplitLearnKeys, LearnableKeysMoveToTheLearningSlots) {
    Project info = modelOf({{1, false}, {2, false}, {3, true}, {4, true}}, 4);
    setProtocol(info, 0, 0, 5, 6);
    setProtocol(info, 0, 2, 1, 2);
    setWave(info, 0, 3, kWaveA);
    setWave(info, 2, 2, kWaveB);
    Project expected = info;

    ClearSplitLearnKeys(info);
    EXPECT_EQ(info.SlotKeys[0][0].LibIndex, kNecIndex);
    EXPECT_EQ(info.SlotKeys[1][2].LibIndex, kNecIndex);
    EXPECT_EQ(info.SlotKeys[1][2].Params[1], 2);
    EXPECT_EQ(info.SlotWaves[1][3].durations01us, kWaveA.durations01us);
    EXPECT_EQ(info.SlotWaves[3][2].durations01us, kWaveB.durations01us);
    for (const std::size_t s : {0u, 2u})
        for (const std::size_t k : {2u, 3u}) {
            EXPECT_EQ(info.SlotKeys[s][k].LibIndex, -1) << s << " " << k;
            EXPECT_FALSE(hasWave(info, s, k)) << s << " " << k;
        }

    // With macro keys (or a learnable special key) nothing moves.
    expected.HasMacroKeys = 1;
    Project unchanged = expected;
    ClearSplitLearnKeys(unchanged);
    EXPECT_EQ(unchanged, expected);
}

} // namespace
} // namespace ir::device::test

namespace ir::device::test {
namespace {

TEST(MoveLearnKeysToLearnSlots, ASplitModelsLearnableKeysMoveOnEveryTab) {
    // Keys 2 and 3 are learnable by the split count; LearnableKeyCount does not count them.
    Project info = modelOf({{1, false}, {2, false}, {3, true}, {4, true}}, 6);
    info.SplitCount = 2;
    info.LearnableKeyCount = 0;
    for (const std::size_t s : {0u, 2u, 4u}) {
        setProtocol(info, s, 0, 5, static_cast<std::int32_t>(s));
        setProtocol(info, s, 2, 1, static_cast<std::int32_t>(s));
        setWave(info, s, 3, kWaveA);
    }
    MoveLearnKeysToLearnSlots(info);
    for (const std::size_t s : {0u, 2u, 4u}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(info.SlotKeys[s][0].LibIndex, kNecIndex); // a code key stays
        EXPECT_EQ(info.SlotKeys[s][2].LibIndex, -1);
        EXPECT_FALSE(hasWave(info, s, 3));
        EXPECT_EQ(info.SlotKeys[s + 1][2].LibIndex, kNecIndex);
        EXPECT_EQ(info.SlotKeys[s + 1][2].Params[1], static_cast<std::int32_t>(s));
        EXPECT_EQ(info.SlotWaves[s + 1][3].durations01us, kWaveA.durations01us);
    }

    // With macro keys (or a learnable special key) nothing moves.
    info.HasMacroKeys = 1;
    setProtocol(info, 0, 2, 1, 9);
    const Project before = info;
    MoveLearnKeysToLearnSlots(info);
    EXPECT_EQ(info, before);
}

} // namespace
} // namespace ir::device::test
