// Learning blocks and block-mode bytes through the simulated programmer: a learning page written
// word by word (HID) or as one run (serial) sets its group to Fixed+Learn; the blocks come back
// through the learning-block read and through a Read of the remote, and the mode bytes through
// their own operations.
#include "ProgramChecks.h"
#include "device/image/LearningBlocks.h"

#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

constexpr std::uint16_t kModelId = 0x2345;
constexpr std::int32_t kLearnBase = 0x0C00;
constexpr std::int32_t kBlocksPerTab = 8;

// Leader, a few bits, a final mark and the gap, in 0.1 us; `seed` makes each wave its own.
engine::RawWave Wave(std::int32_t seed) {
    engine::RawWave wave;
    wave.carrierHz = 38000;
    wave.durations01us = {90000 + 1000 * seed, -45000};
    for (std::int32_t bit = 0; bit < 12; ++bit) {
        wave.durations01us.push_back(5600);
        wave.durations01us.push_back(((bit + seed) % 3) == 0 ? -16900 : -5600);
    }
    // A block keeps (mark, space) pairs: the wave ends with its gap.
    wave.durations01us.push_back(5600);
    wave.durations01us.push_back(-200000);
    return wave;
}

// A remote programmed with a one-tab project: two slots, so the tab's learning group is mode byte 2.
class LearningRig : public ::testing::Test {
  protected:
    void Prepare(const RemoteKind& kind) {
        kind_ = kind;
        ASSERT_FALSE(Library().empty()) << "the shipped library did not build";
        std::string error;
        ASSERT_TRUE(StartRemote(rig, kind, error)) << error;
        ASSERT_TRUE(PutProgrammedRemote(rig, kind.chipType, kModelId, 0));
        project = ProgrammedProject(kModelId, 1);
        facts = FactsOf(project, kLearnBase, kBlocksPerTab);
        const ByteArray image = BuildProjectImage(project);
        ASSERT_FALSE(image.empty());
        Transfer transfer(*rig.link, rig.pub);
        ASSERT_TRUE(ProgramAndCheck(rig, transfer, kind, image, kModelId, 0, sealed));
    }

    TransferSettings Settings() const {
        TransferSettings settings = MakeSettings(kModelId, {{kModelId, "RC-Test"}}, Serial());
        settings.projectModel = facts;
        return settings;
    }
    bool Serial() const { return IsSerialDevice(kind_.device); }

    RemoteKind kind_{};
    SimRig rig;
    core::Project project;
    TransferModelFacts facts;
    ByteArray sealed;
};

class LearningBlocks : public LearningRig, public ::testing::WithParamInterface<RemoteKind> {
  protected:
    void SetUp() override { Prepare(GetParam()); }
};

class ModeBytes : public LearningRig {
  protected:
    void SetUp() override { Prepare(kDaloType3); }
};

TEST_P(LearningBlocks, AWrittenPageComesBackThroughBothReads) {
    // Blocks 0, 1 and 3 learned; block 2 written empty.
    std::vector<LearnBlock> blocks = {EncodeLearnBlock(Wave(0), true), EncodeLearnBlock(Wave(1), true),
                                      LearnBlock{}, EncodeLearnBlock(Wave(3), true)};
    ByteArray data;
    for (const LearnBlock& block : blocks)
        data.insert(data.end(), block.begin(), block.end());
    UInt16List addresses;
    for (std::size_t word = 0; word < data.size() / 4; ++word)
        addresses.push_back(static_cast<std::uint16_t>(kLearnBase + 4 * word));
    // The serial family writes one run from the first address.
    if (Serial()) addresses.resize(1);

    Transfer transfer(*rig.link, rig.pub);
    transfer.Start(Settings(), {TransferOperation::WriteWords, data, addresses});
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_EQ(transfer.Log().value, Serial() ? 4 : static_cast<std::int32_t>(data.size()));
    const ByteArray memory = rig.Memory();
    EXPECT_EQ(ToHex(ByteArray(memory.begin() + kLearnBase, memory.begin() + kLearnBase + data.size())),
              ToHex(data));
    // Program left groups 0 and 1 (and on HID all four) at Program+Program; the page's group learns.
    const std::uint8_t untouched = Serial() ? 0xFF : kModeProgramProgram;
    const ByteArray wantModes{kModeProgramProgram, kModeProgramProgram, kModeFixedLearn, untouched};
    EXPECT_EQ(ToHex(ByteArray(memory.begin() + 8, memory.begin() + 12)), ToHex(wantModes));

    ByteArray wantMemory(static_cast<std::size_t>(kBlocksPerTab) * kLearnBlockSize, 0x00);
    std::copy(data.begin(), data.end(), wantMemory.begin());
    transfer.Start(Settings(), {TransferOperation::ReadLearning, {}, {0, kBlocksPerTab}});
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_EQ(transfer.Log().value, static_cast<std::int32_t>(wantMemory.size()));
    EXPECT_EQ(ToHex(rig.pub.LearnMemory), ToHex(wantMemory));
    for (const std::size_t b : {0u, 1u, 3u}) {
        engine::RawWave wave;
        ASSERT_TRUE(
            DecodeLearnBlock(std::span<const std::uint8_t>(rig.pub.LearnMemory).subspan(64 * b, 64), wave));
        EXPECT_EQ(wave.durations01us, Wave(static_cast<std::int32_t>(b)).durations01us) << "block " << b;
    }

    // A Read takes the learning page along because its group is not Program+Program.
    rig.pub.LearnMemory.clear();
    transfer.loadedFacts = facts;
    transfer.Start(Settings(), {TransferOperation::ReadBack, {}, {}});
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_GT(transfer.Log().value, 0);
    EXPECT_EQ(ToHex(rig.pub.LearnMemory), ToHex(wantMemory));
    EXPECT_EQ(ToHex(ByteArray(rig.pub.BlockModes.begin(), rig.pub.BlockModes.end())), ToHex(wantModes));
}

// The serial family has no mode-byte operations.
TEST_F(ModeBytes, AModeByteIsWrittenAndReadAlone) {
    Transfer transfer(*rig.link, rig.pub);
    rig.pub.BlockModes = {0x00, kModeProgramLearn, 0x00, 0x00};
    rig.pub.WorkModeIndex = 1;
    transfer.Start(Settings(), {TransferOperation::WriteModeByte, {}, {}});
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_EQ(transfer.Log().value, 1);
    EXPECT_EQ(rig.Command("peek 8 4"), "ok D2C3D2D2");

    ASSERT_TRUE(rig.Poke(11, {kModeFixedProgram}));
    rig.pub.BlockModes = {};
    transfer.Start(Settings(), {TransferOperation::ReadModeBytes, {}, {}});
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_EQ(transfer.Log().value, 1);
    const std::array<std::uint8_t, 4> want{kModeProgramProgram, kModeProgramLearn, kModeProgramProgram,
                                           kModeFixedProgram};
    EXPECT_EQ(rig.pub.BlockModes, want);
    EXPECT_EQ(rig.pub.DeviceBlockModes, want);
    EXPECT_EQ(rig.pub.ChipType, 3);
}

INSTANTIATE_TEST_SUITE_P(Programmers, LearningBlocks,
                         ::testing::Values(kDaloType3, kSerial38400, kSerial19200), RemoteKindName);

} // namespace
} // namespace ir::device::e2e
